#include "app/wizard/steps/StepLayout.h"

#include <QWidget>

namespace dotwren {

QVBoxLayout* stepLayout(QWidget* owner, int spacing)
{
    auto* stack = new QVBoxLayout(owner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    // Content stays packed at the top, whatever height the step is given.
    stack->setAlignment(Qt::AlignTop);
    return stack;
}

QVBoxLayout* freshStepLayout(QWidget* owner, int spacing)
{
    delete owner->layout();
    qDeleteAll(owner->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    return stepLayout(owner, spacing);
}

} // namespace dotwren
