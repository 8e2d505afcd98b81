/*
 * A plain-text, word-wrapping QLabel in uiFont(13), aligned top left.
 */
#include "app/wizard/steps/Paragraph.h"

#include "app/kit/UiFont.h"

namespace dotwren {

Paragraph::Paragraph(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(uiFont(13));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

} // namespace dotwren
