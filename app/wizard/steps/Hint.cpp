/*
 * Builds a row of a small symbol and a wrapping plain-text label, with the symbol held at the top
 * and the text taking all spare width (stretch 1).
 */
#include "app/wizard/steps/Hint.h"

#include "app/kit/AccessibleLeaf.h"
#include "app/kit/Colors.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"

#include <QHBoxLayout>
#include <QLabel>

namespace dotwren {

Hint::Hint(const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(symbol, 14))
    , m_text(new QLabel(text))
{
    m_symbol->setTint([](const QPalette& palette) { return Colors::secondary(palette); });
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(uiFont(12));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    // The whole row is one static-text element named by its text, so a screen reader reads the
    // hint once instead of its parts.
    setAccessibleName(text);
    makeAccessibleLeaf(this, QAccessible::StaticText);
}

QString Hint::text() const { return m_text->text(); }

QString Hint::symbol() const { return m_symbol->symbol(); }

} // namespace dotwren
