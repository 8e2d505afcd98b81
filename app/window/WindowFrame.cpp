/*
 * Keeps each window's geometry under its own name in an INI file beside the log. save writes the
 * geometry there, and restore reads it back. When the entry is empty, is refused by Qt, or lands
 * on no screen, restore puts back the window's earlier size and centres it on the primary screen
 * instead.
 */
#include "app/window/WindowFrame.h"

#include "core/base/XdgFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace dotwren {

namespace {

bool onSomeScreen(const QRect& frame)
{
    // A frame counts as visible if it overlaps any screen's available area at all, even by a
    // sliver.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    return false;
}

void centre(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

WindowFrame::WindowFrame(QString name)
    : m_name(std::move(name))
{
}

std::string WindowFrame::filePath()
{
    // Next to the log, in the application's state folder.
    return QFileInfo(QString::fromStdString(logFilePath())).dir().filePath("windows.ini").toStdString();
}

bool WindowFrame::restore(QWidget& window) const
{
    const QSettings file(QString::fromStdString(filePath()), QSettings::IniFormat);
    const QByteArray saved = file.value(m_name).toByteArray();
    // A refused or off-screen restoreGeometry may already have moved or resized the window, so the
    // old geometry is kept for the fallback to centre.
    const QRect before = window.geometry();
    if (!saved.isEmpty() && window.restoreGeometry(saved) && onSomeScreen(window.frameGeometry()))
        return true;
    window.setGeometry(before);
    centre(window);
    return false;
}

void WindowFrame::save(const QWidget& window) const
{
    QSettings file(QString::fromStdString(filePath()), QSettings::IniFormat);
    file.setValue(m_name, window.saveGeometry());
}

} // namespace dotwren
