/*
 * Lists every printer profile in PrinterProfile::allCases order, so a menu index is a position in
 * that list. A user's choice goes to the model and then emits chosen, taken or refused;
 * showCurrent puts the model's profile back on show without sending a choice.
 */
#include "app/wizard/ProfilePicker.h"

#include "app/kit/UiFont.h"
#include "app/wizard/WizardModel.h"

#include <QSignalBlocker>

#include <algorithm>

namespace dotwren {

ProfilePicker::ProfilePicker(WizardModel& model, const QString& accessibleName, QWidget* parent)
    : QComboBox(parent)
    , m_model(model)
{
    setFont(uiFont(13));
    setAccessibleName(accessibleName);
    for (const PrinterProfile profile : PrinterProfile::allCases())
        addItem(QString::fromStdString(profile.menuName()));
    // activated fires only on a user's choice, never on setCurrentIndex, so showCurrent cannot
    // loop into choose.
    connect(this, &QComboBox::activated, this, &ProfilePicker::choose);
}

void ProfilePicker::showCurrent()
{
    const auto& profiles = PrinterProfile::allCases();
    const auto current = std::find(profiles.begin(), profiles.end(), m_model.profile());
    {
        const QSignalBlocker blocker(this);
        // The index is the profile's position in allCases, the same order the items were added in.
        setCurrentIndex(static_cast<int>(current - profiles.begin()));
    }
    setEnabled(m_model.canChangeProfile());
}

void ProfilePicker::choose(int index)
{
    const auto& profiles = PrinterProfile::allCases();
    // Out-of-range indices are not sent, yet chosen is still emitted, so a listener can restore
    // the shown entry with showCurrent.
    if (index >= 0 && index < static_cast<int>(profiles.size()))
        m_model.selectProfile(profiles[index]);
    emit chosen();
}

} // namespace dotwren
