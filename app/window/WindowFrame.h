#pragma once

#include <QString>

#include <string>

class QWidget;

namespace dotwren {

// A window's frame kept under a name across runs, in a window-state file of its own (never in the
// settings, whose keys are fixed): dotwren/windows.ini in the XDG state folder.
class WindowFrame {
public:
    explicit WindowFrame(QString name);

    static std::string filePath();

    // Puts the window where it was saved; centres it on a visible screen when nothing usable is saved
    // (none, a corrupt entry, or a frame on a screen that is gone). Answers whether a frame was restored.
    bool restore(QWidget& window) const;
    void save(const QWidget& window) const;

private:
    QString m_name;
};

} // namespace dotwren
