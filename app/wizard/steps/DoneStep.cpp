/*
 * Shows the finishing instructions and two checkboxes bound to the model. The constructor builds a
 * fixed layout and wires each checkbox's toggled signal to the matching model setter. refresh
 * copies the queue title and both flags back from the model, and the constructor calls it last so
 * a new step starts in the model's state.
 */
#include "app/wizard/steps/DoneStep.h"

#include "app/kit/UiFont.h"
#include "app/wizard/WizardModel.h"
#include "app/wizard/steps/Hint.h"
#include "app/wizard/steps/Paragraph.h"
#include "app/wizard/steps/StepLayout.h"
#include "jobs/system/Setup.h"

#include <QCheckBox>

namespace dotwren {

DoneStep::DoneStep(WizardModel& model, QWidget* parent)
    : StepView(parent)
    , m_model(model)
    , m_openAtLogin(new QCheckBox("Open Dotwren at login (needed to print)"))
    , m_notifyFailures(new QCheckBox("Tell me when a label can’t print"))
    , m_paragraph(new Paragraph(QString()))
{
    auto* stack = stepLayout(this, 14);
    stack->addWidget(m_paragraph);
    stack->addWidget(new Hint("doc.richtext",
        "Label on an A4 or Letter page? Pick A4 or Letter as the paper size and it’s fitted to your label."));
    stack->addWidget(
        new Hint("macwindow", "Print files and change settings in the Dotwren window. The status stays in the panel."));
    auto* choices = new QVBoxLayout;
    choices->setSpacing(8);
    choices->setContentsMargins(0, 4, 0, 0);
    for (auto* box : { m_openAtLogin, m_notifyFailures }) {
        box->setFont(uiFont(13));
        choices->addWidget(box);
    }
    stack->addLayout(choices);
    connect(m_openAtLogin, &QCheckBox::toggled, this, [this](bool on) { m_model.setOpenAtLogin(on); });
    connect(m_notifyFailures, &QCheckBox::toggled, this, [this](bool on) { m_model.setNotifyFailures(on); });
    refresh();
}

void DoneStep::refresh()
{
    // The queue title comes from the model's current profile, so the sentence follows a profile
    // change on the next refresh.
    const QString text = "Print from any app with Ctrl+P and choose “"
        + QString::fromStdString(Setup::queueTitle(m_model.profile())) + "”.";
    if (m_paragraph->text() != text)
        m_paragraph->setText(text);
    // toggled fires only when a box's state really changes, so a refresh that changes a box writes
    // that same value back to the model, and one that changes nothing emits nothing.
    m_openAtLogin->setChecked(m_model.openAtLogin());
    m_notifyFailures->setChecked(m_model.notifyFailures());
}

} // namespace dotwren
