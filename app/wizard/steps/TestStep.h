#pragma once

#include "app/wizard/steps/StepView.h"

#include <cstddef>

class QProgressBar;

namespace dotwren {

class TestPreview;
class WizardModel;

// The test step: printing the test label and how it came out.
class TestStep : public StepView {
public:
    explicit TestStep(WizardModel& model, QWidget* parent = nullptr);

    // The progress's spoken value: the whole percent, never rounded up.
    static QString percentText(double progress);

    void refresh() override;

private:
    void rebuild();

    WizardModel& m_model;
    std::size_t m_shownCase = std::size_t(-1);
    QProgressBar* m_progress = nullptr;
    TestPreview* m_preview = nullptr;
};

} // namespace dotwren
