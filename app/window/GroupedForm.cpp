/*
 * A frameless, vertically scrolling form whose sections stack 22 apart between the pane insets. A
 * trailing stretch keeps them at the top when the form is shorter than the view.
 */
#include "app/window/GroupedForm.h"

#include "app/window/FormSection.h"
#include "app/window/PaneInset.h"

#include <QVBoxLayout>

namespace dotwren {

GroupedForm::GroupedForm(QWidget* parent)
    : QScrollArea(parent)
    , m_sections(new QVBoxLayout)
{
    setFrameShape(QFrame::NoFrame);
    // The form follows the viewport's width, so sections always fill it and horizontal scrolling
    // stays off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

} // namespace dotwren
