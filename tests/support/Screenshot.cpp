/*
 * Pins the look of a test and writes widget screenshots under the build's screenshot folder;
 * settle runs a fixed five passes of the event loop.
 */
#include "tests/support/Screenshot.h"

#include "app/kit/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace dotwren::test {

// Any look but dark is named light.
QString lookName(Look look) { return look == Look::dark ? QStringLiteral("dark") : QStringLiteral("light"); }

void useLook(Look look)
{
    Appearance::apply(look == Look::dark);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
}

void settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
}

QImage saveScreenshot(QWidget& widget, const QString& area, const QString& state, Look look)
{
    widget.show();
    settle();
    const QImage image = widget.grab().toImage();
    const QString folder = QStringLiteral(DOTWREN_SCREENSHOT_DIR "/") + area;
    QDir().mkpath(folder);
    const QString path = folder + "/" + state + "-" + lookName(look) + ".png";
    // EXPECT_TRUE does not stop the test, so a failed save is reported and the grabbed image is
    // still returned.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return image;
}

} // namespace dotwren::test
