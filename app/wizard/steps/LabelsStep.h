#pragma once

#include "core/settings/LabelSize.h"
#include "core/settings/Media.h"

#include "app/wizard/steps/StepView.h"

#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QRadioButton;

namespace dotwren {

class WizardModel;

// The labels step: the three common sizes, or another from a menu.
class LabelsStep : public StepView {
public:
    explicit LabelsStep(WizardModel& model, QWidget* parent = nullptr);

    // The sizes offered as radio entries, and those behind "Another size".
    static std::vector<Media> main();
    static std::vector<Media> others();
    // The key of the first size within half a millimetre of the label, else of the first size.
    static std::string currentKey(const LabelSize& label);
    static bool isOther(const LabelSize& label);
    // The radio entry's text for a size.
    static QString entryText(const Media& media);

    // Sets the model's label to the size of a key ("other": the first of the other sizes); an unknown
    // key changes nothing. Nothing is stored.
    void pick(const std::string& key);

    void refresh() override;

private:
    void pickRadio(int id);
    void pickOther(int index);

    WizardModel& m_model;
    QButtonGroup* m_group;
    std::vector<QRadioButton*> m_radios;
    QWidget* m_sizeRow;
    QComboBox* m_size;
};

} // namespace dotwren
