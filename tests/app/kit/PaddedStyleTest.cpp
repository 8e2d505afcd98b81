#include "app/kit/Appearance.h"
#include "app/kit/DesktopAppearance.h"
#include "app/kit/UiFont.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dotwren {
namespace {

// Fusion alone left about 2 px between a button's text and its frame; the desktop styles leave about 10.
// The application starts in the light look without applying it, on the toolkit's own Fusion: its buttons
// get the room too.
TEST(PaddedStyleTest, PushButtonsLeaveDesktopRoomBesideTheirText)
{
    struct Row {
        const char* look;
        std::function<void()> set;
    };
    std::unique_ptr<DesktopAppearance> following;
    const Row rows[] = {
        { "light", [] { Appearance::apply(false); } },
        { "dark", [] { Appearance::apply(true); } },
        { "the desktop's light look at start",
            [&] {
                QApplication::setStyle(QStringLiteral("Fusion"));
                QApplication::setPalette(Appearance::lightPalette());
                following = std::make_unique<DesktopAppearance>();
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.look);
        row.set();
        for (const QString text :
            { "Add Printer…", "Nothing Came Out", "Open Bluetooth Settings…", "Find My Printer" }) {
            SCOPED_TRACE(text.toStdString());
            QPushButton button(text);
            button.setFont(uiFont(13));
            const int room = (button.sizeHint().width() - button.fontMetrics().horizontalAdvance(text)) / 2;
            EXPECT_GE(room, 9);
            EXPECT_LE(room, 16);
        }
    }
}

} // namespace
} // namespace dotwren
