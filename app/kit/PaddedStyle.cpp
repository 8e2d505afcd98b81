/*
 * Widens Fusion's push buttons: the size Fusion computes for a button with text gains extraPadding
 * on each side, and every other element keeps the base style's size.
 */
#include "app/kit/PaddedStyle.h"

#include <QStyleFactory>
#include <QStyleOptionButton>

namespace dotwren {

PaddedStyle::PaddedStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QSize PaddedStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Buttons with empty text keep Fusion's width.
    if (type == CT_PushButton && button && !button->text.isEmpty())
        result.rwidth() += 2 * extraPadding;
    return result;
}

} // namespace dotwren
