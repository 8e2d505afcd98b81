/*
 * Lays out a form row with the label taking all spare width, or a stretch when there is none, so
 * the controls sit at the trailing edge; the controls layout gets its owner when it is added to
 * the row.
 */
#include "app/window/form/FormRow.h"

#include <QHBoxLayout>

namespace dotwren {

FormRow::FormRow(QWidget* label, QWidget* parent)
    : QWidget(parent)
    , m_controls(new QHBoxLayout)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(16);
    if (label)
        row->addWidget(label, 1);
    else
        row->addStretch(1);
    m_controls->setSpacing(8);
    row->addLayout(m_controls);
}

void FormRow::addControl(QWidget* control) { m_controls->addWidget(control, 0, Qt::AlignVCenter); }

} // namespace dotwren
