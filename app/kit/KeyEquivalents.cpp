/*
 * Binds the application's menu shortcuts to a window, one QShortcut per key, each running the same
 * action as the menu item with that key. The window-link actions first check that their callback
 * is set. A shortcut that fires in a popup window first closes every open popup.
 */
#include "app/kit/KeyEquivalents.h"

#include "app/kit/PrintWindowLink.h"
#include "app/kit/Termination.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

#include <functional>

namespace dotwren {

namespace {

// One key with the action it runs.
struct KeyEquivalent {
    QKeySequence key;
    std::function<void()> run;
};

// What the menu items of the same keys do.
QList<KeyEquivalent> keyEquivalents()
{
    return {
        { QKeySequence(Qt::CTRL | Qt::Key_O),
            [] {
                // Each handler checks that the window link has the callback set, so the key does
                // nothing until one is provided.
                if (printWindowLink().show)
                    printWindowLink().show(std::nullopt);
            } },
        { QKeySequence(Qt::CTRL | Qt::Key_P),
            [] {
                if (printWindowLink().chooseFiles)
                    printWindowLink().chooseFiles();
            } },
        { QKeySequence(Qt::CTRL | Qt::Key_Comma),
            [] {
                if (printWindowLink().show)
                    printWindowLink().show(Pane::settings);
            } },
        { QKeySequence(Qt::CTRL | Qt::Key_Q), [] { requestTermination(); } },
    };
}

void closePopups()
{
    for (QWidget* popup = QApplication::activePopupWidget(); popup;) {
        popup->close();
        QWidget* next = QApplication::activePopupWidget();
        // If closing did not take away the active popup, the loop stops instead of closing the
        // same popup forever.
        popup = next == popup ? nullptr : next;
    }
}

} // namespace

void bindKeyEquivalents(QWidget& window, const QList<QKeySequence>& leftOut)
{
    for (const KeyEquivalent& equivalent : keyEquivalents()) {
        // Keys in leftOut get no shortcut from here.
        if (leftOut.contains(equivalent.key))
            continue;
        auto* shortcut = new QShortcut(equivalent.key, &window);
        // WindowShortcut fires only while this window is the active one.
        shortcut->setContext(Qt::WindowShortcut);
        // The connection uses the window as its context, so it ends when the window is destroyed
        // and the captured reference is never used after that.
        QObject::connect(shortcut, &QShortcut::activated, &window, [&window, run = equivalent.run] {
            // An open menu closes first, with the menus it was opened from, as when one of its items is chosen.
            if (window.windowType() == Qt::Popup)
                closePopups();
            run();
        });
    }
}

} // namespace dotwren
