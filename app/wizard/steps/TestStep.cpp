/*
 * Shows the content for whichever case the model's test state holds: a note while idle, a progress
 * bar while printing, the preview with advice when asking, or a message for the adjusted,
 * nothing-printed and failed cases. refresh rebuilds the content only when the case changes, which
 * it tracks by the variant index. Otherwise it only updates the progress bar and the preview that
 * the current content holds.
 */
#include "app/wizard/steps/TestStep.h"

#include "app/wizard/WizardModel.h"
#include "app/wizard/steps/Hint.h"
#include "app/wizard/steps/Paragraph.h"
#include "app/wizard/steps/StepLayout.h"
#include "app/wizard/steps/TestPreview.h"

#include <QHBoxLayout>
#include <QProgressBar>

#include <cmath>

namespace dotwren {

namespace {

// The progress bar's range; a progress of 0.4567 shows as lround(456.7) = 457.
constexpr int progressSteps = 1000;

} // namespace

TestStep::TestStep(WizardModel& model, QWidget* parent)
    : StepView(parent)
    , m_model(model)
{
    refresh();
}

QString TestStep::percentText(double progress)
{
    // The value is rounded down, so 0.999 reads "99 percent" and only a finished print reads 100.
    return QString::number(static_cast<long long>(std::floor(progress * 100))) + " percent";
}

void TestStep::refresh()
{
    const auto& state = m_model.test().value;
    if (state.index() != m_shownCase) {
        m_shownCase = state.index();
        // Rebuilding comes first because it replaces the progress bar and the preview that the
        // updates below write to.
        rebuild();
    }
    if (const auto* printing = std::get_if<TestState::Printing>(&state)) {
        m_progress->setValue(static_cast<int>(std::lround(printing->progress * progressSteps)));
        m_progress->setAccessibleDescription(percentText(printing->progress));
    }
    // The preview exists only while asking; in every other state the pointer is null and no image
    // is fetched.
    if (m_preview)
        m_preview->setImage(m_model.preview());
}

void TestStep::rebuild()
{
    // These are cleared before freshStepLayout deletes the old children, so neither pointer
    // outlives its widget; only the branch that creates a widget sets its pointer again.
    m_progress = nullptr;
    m_preview = nullptr;
    auto* stack = freshStepLayout(this, 12);
    const auto& state = m_model.test().value;
    if (std::holds_alternative<TestState::Idle>(state)) {
        stack->addWidget(new Paragraph(
            "You’ll get one label to check that it’s sharp and the right way up. It also lists your settings."));
    } else if (std::holds_alternative<TestState::Printing>(state)) {
        m_progress = new QProgressBar;
        m_progress->setRange(0, progressSteps);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(10);
        m_progress->setAccessibleName("Printing");
        stack->addWidget(m_progress);
        stack->addWidget(new Paragraph("Keep the printer on until the label is out."));
    } else if (std::holds_alternative<TestState::Ask>(state)) {
        // Nested layouts hand their widgets to this view once they are added to the installed
        // stack, so freshStepLayout removes them on the next rebuild as well.
        auto* row = new QHBoxLayout;
        row->setSpacing(18);
        auto* words = new QVBoxLayout;
        words->setSpacing(8);
        words->addWidget(new Paragraph("Compare it with this preview. The arrow should point up, the bars should be "
                                       "crisp and the smallest text readable."));
        words->addWidget(new Hint(
            "circle.lefthalf.filled", "Pale or patchy? Choose Too Light. Smudged or bleeding? Choose Too Dark."));
        words->addStretch();
        row->addLayout(words, 1);
        m_preview = new TestPreview;
        row->addWidget(m_preview, 0, Qt::AlignTop);
        stack->addLayout(row);
    } else if (const auto* adjusted = std::get_if<TestState::Adjusted>(&state)) {
        stack->addWidget(new Paragraph(QString::fromStdString(adjusted->text())));
    } else if (std::holds_alternative<TestState::Nothing>(state)) {
        auto* hints = new QVBoxLayout;
        hints->setSpacing(6);
        hints->addWidget(
            new Hint("rectangle.portrait.on.rectangle.portrait", "Are labels loaded, and is the cover closed?"));
        hints->addWidget(new Hint("power", "Is the printer on, with the light lit?"));
        hints->addWidget(
            new Hint("doc.text", "Still nothing? Print the printer’s own self-test from Dotwren › Printer."));
        stack->addLayout(hints);
    } else if (const auto* failed = std::get_if<TestState::Failed>(&state)) {
        stack->addWidget(new Paragraph(QString::fromStdString(failed->message)));
    }
}

} // namespace dotwren
