/*
 * Stacks a title over an optional, wrapping detail line with a 2-pixel gap and no margins.
 */
#include "app/window/form/RowLabel.h"

#include "app/kit/UiFont.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dotwren {

RowLabel::RowLabel(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    m_title->setFont(uiFont(13));
    stack->addWidget(m_title);
    // With empty detail text no label is made and detailLabel returns null.
    if (!detail.isEmpty()) {
        m_detail = new QLabel(detail, this);
        m_detail->setFont(uiFont(11));
        m_detail->setWordWrap(true);
        m_detail->setForegroundRole(QPalette::PlaceholderText);
        stack->addWidget(m_detail);
    }
}

} // namespace dotwren
