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

namespace {

QString queueTitle() { return QString::fromStdString(Setup::queueTitle()); }

} // namespace

AddStep::AddStep(WizardModel& model, QWidget* parent)
    : StepView(parent)
    , m_model(model)
{
    refresh();
}

void AddStep::refresh()
{
    const auto& state = m_model.add().value;
    if (state.index() != m_shownCase) {
        m_shownCase = state.index();
        rebuild();
    }
    if (const auto* failed = std::get_if<AddState::Failed>(&state)) {
        const QString details = QString::fromStdString(failed->details);
        if (m_details->toPlainText() != details)
            m_details->setPlainText(details);
    }
}

void AddStep::rebuild()
{
    m_disclosure = nullptr;
    m_details = nullptr;
    auto* stack = freshStepLayout(this, 12);
    const QString intro = "This puts “" + queueTitle()
        + "” in the print dialog of every app. macOS will ask for your password once. Dotwren never sees it.";
    const auto& state = m_model.add().value;
    if (std::holds_alternative<AddState::Idle>(state)) {
        stack->addWidget(new Paragraph(intro));
    } else if (std::holds_alternative<AddState::Waiting>(state)) {
        stack->addWidget(new Paragraph(intro));
        stack->addWidget(busyRow("Waiting for your password…"));
    } else if (std::holds_alternative<AddState::Added>(state)) {
        stack->addWidget(new Paragraph("You’ll find “" + queueTitle() + "” in every print dialog."));
    } else if (std::holds_alternative<AddState::Cancelled>(state)) {
        stack->addWidget(
            new Paragraph("Adding a printer needs your Mac password. You can also do it later in Dotwren › Printer."));
    } else {
        stack->addWidget(new Paragraph(QString::fromStdString(UserError::printerNotAdded.message)));
        buildDetails();
        stack->addWidget(m_disclosure);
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
    m_disclosure->setArrowType(Qt::RightArrow);
    m_details = new QPlainTextEdit;
    m_details->setObjectName("details");
    m_details->setReadOnly(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_details->setFont(uiMonospaceFont(11));
    m_details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_details->setFixedHeight(96);
    m_details->setAccessibleName("Details");
    m_details->hide();
    connect(m_disclosure, &QToolButton::clicked, this, [this] {
        const bool open = m_details->isHidden();
        m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_details->setVisible(open);
    });
}

} // namespace dotwren
