#pragma once

#include <QWidget>

namespace dotwren {

// A step's view. It is made new for each step and shows later changes of the model in place.
class StepView : public QWidget {
public:
    using QWidget::QWidget;

    virtual void refresh() { }
};

} // namespace dotwren
