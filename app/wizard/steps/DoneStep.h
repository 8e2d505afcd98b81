#pragma once

#include "app/wizard/steps/StepView.h"

class QCheckBox;
class QLabel;

namespace dotwren {

class WizardModel;

// The last step: how to print from now on, and the two choices that finishing applies.
class DoneStep : public StepView {
public:
    explicit DoneStep(WizardModel& model, QWidget* parent = nullptr);

    void refresh() override;

private:
    WizardModel& m_model;
    QCheckBox* m_openAtLogin;
    QCheckBox* m_notifyFailures;
    QLabel* m_paragraph;
};

} // namespace dotwren
