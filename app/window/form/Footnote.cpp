/*
 * Makes a new label for small, dimmed, top-aligned text that wraps and widens to its row; it has
 * no parent, so the caller must give it one.
 */
#include "app/window/form/Footnote.h"

#include "app/kit/UiFont.h"

#include <QLabel>

namespace dotwren {

QLabel* footnote(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(uiFont(11));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

} // namespace dotwren
