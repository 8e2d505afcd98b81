/*
 * Builds the opening page, which is a paragraph naming the printer choices above four numbered
 * hints for the setup steps ahead, all placed on the stack that stepLayout gives this view.
 */
#include "app/wizard/steps/WelcomeStep.h"

#include "app/wizard/steps/Hint.h"
#include "app/wizard/steps/Paragraph.h"
#include "app/wizard/steps/StepLayout.h"

namespace dotwren {

WelcomeStep::WelcomeStep(QWidget* parent)
    : StepView(parent)
{
    auto* stack = stepLayout(this, 14);
    stack->addWidget(new Paragraph("Dotwren turns your Bluetooth label printer into a regular printer. Choose "
                                   "MUNBYN or an experimental Phomemo profile during setup."));
    // The hints get a layout of their own, so their 8-pixel spacing applies only among themselves
    // and not to the outer stack.
    auto* hints = new QVBoxLayout;
    hints->setSpacing(8);
    hints->addWidget(new Hint("1.circle", "Connect your printer over Bluetooth"));
    hints->addWidget(new Hint("2.circle", "Choose the labels you use"));
    hints->addWidget(new Hint("3.circle", "Add it to your computer"));
    hints->addWidget(new Hint("4.circle", "Print a test label"));
    stack->addLayout(hints);
}

} // namespace dotwren
