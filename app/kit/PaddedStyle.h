#pragma once

#include <QProxyStyle>

namespace dotwren {

// Fusion, with push buttons as wide as desktop styles make them: Fusion leaves about 2 px between a
// button's text and its frame, where Breeze and Adwaita leave about 10.
class PaddedStyle : public QProxyStyle {
    Q_OBJECT

public:
    PaddedStyle();

    // The room added on each side of a push button's text.
    static constexpr int extraPadding = 6;

    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override;
};

} // namespace dotwren
