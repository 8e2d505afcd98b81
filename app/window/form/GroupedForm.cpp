#include "app/window/form/GroupedForm.h"

#include "app/window/PaneInset.h"
#include "app/window/form/FormSection.h"

#include <QVBoxLayout>

namespace dotwren {

namespace {

void collectTabStops(QLayout* layout, QList<QWidget*>& stops);

// A control that takes Tab ends the walk: its own parts follow it by themselves.
void collectTabStops(QWidget* widget, QList<QWidget*>& stops)
{
    if (widget->focusPolicy() & Qt::TabFocus)
        stops.append(widget);
    else if (widget->layout())
        collectTabStops(widget->layout(), stops);
}

void collectTabStops(QLayout* layout, QList<QWidget*>& stops)
{
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        if (QWidget* widget = item->widget())
            collectTabStops(widget, stops);
        else if (QLayout* inner = item->layout())
            collectTabStops(inner, stops);
    }
}

} // namespace

GroupedForm::GroupedForm(QWidget* parent)
    : QScrollArea(parent)
    , m_sections(new QVBoxLayout)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the controls in the form are Tab stops; the scroll area itself would be a silent one.
    setFocusPolicy(Qt::NoFocus);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(paneInset, 20, paneInset, 24);
    column->setSpacing(0);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(22);
    column->addLayout(m_sections);
    column->addStretch(1);
    setWidget(form);
    // The pane's background shows through.
    viewport()->setAutoFillBackground(false);
    form->setAutoFillBackground(false);
}

void GroupedForm::addSection(FormSection* section) { m_sections->addWidget(section); }

// Rows made again later would otherwise come last in the Tab order, wherever they stand.
void GroupedForm::orderTabStops()
{
    QList<QWidget*> stops;
    collectTabStops(widget(), stops);
    for (qsizetype index = 1; index < stops.size(); ++index)
        QWidget::setTabOrder(stops[index - 1], stops[index]);
}

} // namespace dotwren
