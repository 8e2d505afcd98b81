/*
 * Shows the add step, driven by the model's AddState variant. refresh() rebuilds the widgets only
 * when the variant's case changes. Within the same case it updates the paragraph and the failure
 * details in place. rebuild() lays out a paragraph, plus a busy row while Waiting or a closed
 * Details disclosure when Failed. paragraphText() picks the wording per case and names the queue
 * from the current printer model.
 */
#include "app/wizard/steps/AddStep.h"

#include "app/kit/UiFont.h"
#include "app/wizard/WizardModel.h"
#include "app/wizard/steps/BusyRow.h"
#include "app/wizard/steps/Paragraph.h"
#include "app/wizard/steps/StepLayout.h"
#include "core/base/UserError.h"
#include "jobs/system/Setup.h"

#include <QPlainTextEdit>
#include <QToolButton>

namespace dotwren {

AddStep::AddStep(WizardModel& model, QWidget* parent)
    : StepView(parent)
    , m_model(model)
{
    refresh();
}

void AddStep::refresh()
{
    const auto& state = m_model.add().value;
    // m_shownCase starts at size_t(-1), which matches no variant index, so the constructor's first
    // refresh always rebuilds. For example, Waiting to Failed rebuilds, while a second refresh in
    // Waiting only rechecks the texts.
    if (state.index() != m_shownCase) {
        m_shownCase = state.index();
        rebuild();
    }
    // The queue's name follows the printer model, which may change while the step stays as it is.
    const QString text = paragraphText();
    // The text is set only when it differs, so a refresh with nothing new leaves the label
    // untouched.
    if (m_paragraph->text() != text)
        m_paragraph->setText(text);
    // m_details exists here, because a Failed case with the same index was either just rebuilt or
    // was built by an earlier rebuild.
    if (const auto* failed = std::get_if<AddState::Failed>(&state)) {
        const QString details = QString::fromStdString(failed->details);
        if (m_details->toPlainText() != details)
            m_details->setPlainText(details);
    }
}

QString AddStep::paragraphText() const
{
    const QString title = QString::fromStdString(Setup::queueTitle(m_model.profile()));
    const auto& state = m_model.add().value;
    // Idle and Waiting share one text, and Added and Cancelled each have their own. Every other
    // case, which is Failed, falls through to the not-added error message.
    if (std::holds_alternative<AddState::Idle>(state) || std::holds_alternative<AddState::Waiting>(state))
        return "This puts “" + title
            + "” in the print dialog of every app. The system will ask for your password once. Dotwren never sees it.";
    if (std::holds_alternative<AddState::Added>(state))
        return "You’ll find “" + title + "” in every print dialog.";
    if (std::holds_alternative<AddState::Cancelled>(state))
        return "Adding a printer needs your computer password. You can also do it later in Dotwren › Printer.";
    return QString::fromStdString(UserError::printerNotAdded.message);
}

void AddStep::rebuild()
{
    // Both pointers are cleared first, so only a Failed rebuild leaves them set. This keeps
    // refresh and the disclosure from using widgets of an earlier case.
    m_disclosure = nullptr;
    m_details = nullptr;
    auto* stack = freshStepLayout(this, 12);
    m_paragraph = new Paragraph(paragraphText());
    stack->addWidget(m_paragraph);
    const auto& state = m_model.add().value;
    if (std::holds_alternative<AddState::Waiting>(state))
        stack->addWidget(busyRow("Waiting for your password…"));
    if (std::holds_alternative<AddState::Failed>(state)) {
        // buildDetails creates both widgets; they are added after the paragraph, with the
        // disclosure above the text box.
        buildDetails();
        // Aligned, the button no longer caps the width of the top-aligned column at its own.
        stack->addWidget(m_disclosure, 0, Qt::AlignLeft);
        stack->addWidget(m_details);
    }
}

// The installation's own words, closed at first, to be opened, selected and copied.
void AddStep::buildDetails()
{
    m_disclosure = new QToolButton;
    m_disclosure->setObjectName("detailsDisclosure");
    m_disclosure->setText("Details");
    m_disclosure->setFont(uiFont(12));
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setAutoRaise(true);
    // The right arrow marks the closed state; the click handler swaps it for a down arrow while
    // the details show.
    m_disclosure->setArrowType(Qt::RightArrow);
    m_details = new QPlainTextEdit;
    m_details->setObjectName("details");
    m_details->setReadOnly(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_details->setFont(uiMonospaceFont(11));
    m_details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A fixed height of 96 keeps long output scrolling inside the box instead of growing the step.
    m_details->setFixedHeight(96);
    m_details->setAccessibleName("Details");
    m_details->hide();
    connect(m_disclosure, &QToolButton::clicked, this, [this] {
        // A hidden box means this click opens it. The arrow and the visibility change together, so
        // they stay in step.
        const bool open = m_details->isHidden();
        m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_details->setVisible(open);
    });
}

} // namespace dotwren
