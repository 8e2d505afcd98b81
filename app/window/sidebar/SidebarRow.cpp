#include "app/window/sidebar/SidebarRow.h"

#include "app/kit/ElidedLabel.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"
#include "app/models/Color.h"
#include "app/window/sidebar/CountBadge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dotwren {

// Lays out a row of symbol, title, an optional elided status line and an optional count badge.
// Parts not asked for are never created and their getters return null. The row ignores the mouse,
// leaving clicks to the list item beneath it.
SidebarRow::SidebarRow(const QString& symbol, const QString& title, bool withStatus, bool withBadge, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* icon = new SymbolView(symbol, 15, this);
    // The tint is a function of the palette rather than a fixed colour.
    icon->setTint([](const QPalette& palette) { return Color::brand(palette); });
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_title->setFont(uiFont(13));
    lines->addWidget(m_title);
    // Only the Printer row passes withStatus; setStatus and status tolerate the label's absence.
    if (withStatus) {
        m_status = new ElidedLabel(this);
        m_status->setFont(uiFont(11));
        m_status->setForegroundRole(QPalette::PlaceholderText);
        lines->addWidget(m_status);
    }
    // The text column takes the spare width, which pushes the badge to the right edge.
    row->addLayout(lines, 1);
    if (withBadge) {
        m_badge = new CountBadge(this);
        row->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    // The list's rows take the clicks; the row's own widgets only show.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SidebarRow::setStatus(const QString& status)
{
    // Rows without a status line ignore the call, and status() then returns an empty string.
    if (m_status)
        m_status->setFullText(status);
}

QString SidebarRow::status() const { return m_status ? m_status->fullText() : QString(); }

} // namespace dotwren
