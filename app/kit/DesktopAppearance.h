#pragma once

#include "platform/desktop/DesktopColorScheme.h"

#include <QObject>

#include <optional>

namespace dotwren {

// Gives the application the look the desktop prefers, at start and whenever the user changes it: the
// dark look when the portal says dark, or says nothing while the platform theme's palette is dark; else
// the light one. Until a dark look was wanted once, a light preference keeps the platform's own look.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    bool dark() const { return m_applied.value_or(false); }

private:
    void follow();

    DesktopColorScheme m_scheme;
    // Whether the palette the application started with, the platform theme's, is a dark one.
    const bool m_platformDark;
    std::optional<bool> m_applied;
};

} // namespace dotwren
