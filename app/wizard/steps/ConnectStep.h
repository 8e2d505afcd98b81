#pragma once

#include "links/base/NearbyDevice.h"

#include "app/wizard/steps/StepView.h"
#include <QString>

#include <vector>

class QVBoxLayout;

namespace dotwren {

class ChoiceList;
class ProfilePicker;
class WizardModel;

// The connect step: the printer model, and what the search and the connection are doing.
class ConnectStep : public StepView {
public:
    explicit ConnectStep(WizardModel& model, QWidget* parent = nullptr);

    // The proximity text of the found list's row at index of n rows.
    static QString proximity(const NearbyDevice& device, std::size_t index, std::size_t count);
    // The found list's height for n devices.
    static int listHeight(std::size_t count);

    // Shows the model's current state; rebuilds the state's content only when it shows something else.
    void refresh() override;

private:
    void buildPicker(QVBoxLayout* stack);
    void buildClassicRows(QVBoxLayout* stack);
    void rebuildContent();
    void buildFound(QVBoxLayout* stack, const std::vector<NearbyDevice>& devices);
    void showFoundRows(const std::vector<NearbyDevice>& devices);
    void showSelection();
    void chooseRow(int row);
    QString contentKey() const;

    WizardModel& m_model;
    ProfilePicker* m_picker = nullptr;
    QWidget* m_classicRows = nullptr;
    QWidget* m_content = nullptr;
    ChoiceList* m_list = nullptr;
    QString m_contentKey;
};

} // namespace dotwren
