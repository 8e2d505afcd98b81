#include "app/kit/Appearance.h"

#include "app/kit/PaddedStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace dotwren {

namespace {

QStyle* fusion()
{
    static QStyle* const style = QStyleFactory::create(QStringLiteral("Fusion"));
    return style;
}

} // namespace

QPalette Appearance::lightPalette()
{
    QPalette palette = fusion()->standardPalette();
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    return palette;
}

QPalette Appearance::darkPalette()
{
    const QColor window(45, 45, 47);
    const QColor base(30, 30, 32);
    const QColor text(235, 235, 240);
    const QColor disabledText(128, 128, 132);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(62, 62, 65));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(80, 80, 84));
    palette.setColor(QPalette::Midlight, QColor(70, 70, 74));
    palette.setColor(QPalette::Mid, QColor(40, 40, 42));
    palette.setColor(QPalette::Dark, QColor(20, 20, 22));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(10, 100, 210));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(90, 160, 255));
    palette.setColor(QPalette::LinkVisited, QColor(170, 130, 255));
    palette.setColor(QPalette::PlaceholderText, QColor(235, 235, 240, 140));
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(52, 52, 55));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 74));
    return palette;
}

// Fusion fills a radio button or check box with the base colour, rings it with the window colour darkened
// by a half (a check box: by two fifths) and marks it in the text colour. On a dark window that leaves a
// black disc without a ring, so these controls get a raised fill and a window role whose darker shade is a
// light grey ring; neither control paints its window role otherwise.
QPalette Appearance::darkIndicatorPalette()
{
    QPalette palette = darkPalette();
    palette.setColor(QPalette::Base, QColor(72, 72, 76));
    palette.setColor(QPalette::Window, QColor(210, 210, 218));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(52, 52, 55));
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor(120, 120, 126));
    return palette;
}

void Appearance::padFusion()
{
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(new PaddedStyle);
}

void Appearance::apply(bool dark)
{
    if (!qobject_cast<PaddedStyle*>(QApplication::style()))
        QApplication::setStyle(new PaddedStyle);
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    const QPalette indicators = dark ? darkIndicatorPalette() : lightPalette();
    for (const char* control : { "QRadioButton", "QCheckBox" })
        QApplication::setPalette(indicators, control);
}

} // namespace dotwren
