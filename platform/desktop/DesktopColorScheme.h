#pragma once

#include <QDBusMessage>
#include <QObject>

namespace dotwren {

// The light or dark look the desktop prefers, as the XDG desktop portal keeps it
// (org.freedesktop.appearance color-scheme): read at start and followed when the user changes it.
class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    enum class Preference { none, dark, light };

    explicit DesktopColorScheme(QObject* parent = nullptr);

    // None until the portal answered, and without a portal.
    Preference preference() const { return m_preference; }

signals:
    void preferenceChanged();

private:
    void read(const char* method);
    void answered(const QDBusMessage& reply, const char* method);
    void settingChanged(const QDBusMessage& message);
    void take(const QVariant& value);

    Preference m_preference = Preference::none;
};

} // namespace dotwren
