/*
 * Follows the desktop's colour-scheme preference. The platform palette's darkness is read once at
 * construction. On construction and on every preferenceChanged signal, follow decides between dark
 * and light and calls Appearance::apply only when the choice changes. padFusion runs first, so the
 * buttons look the same before and after a change.
 */
#include "app/kit/DesktopAppearance.h"

#include "app/kit/Appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace dotwren {

namespace {

bool isDark(const QPalette& palette)
{
    // A palette counts as dark when its window is less light than its window text.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace

DesktopAppearance::DesktopAppearance(QObject* parent)
    : QObject(parent)
    , m_platformDark(isDark(QGuiApplication::palette()))
{
    connect(&m_scheme, &DesktopColorScheme::preferenceChanged, this, &DesktopAppearance::follow);
    Appearance::padFusion();
    follow();
}

void DesktopAppearance::follow()
{
    using Preference = DesktopColorScheme::Preference;
    const Preference preference = m_scheme.preference();
    const bool dark = preference == Preference::dark || (preference == Preference::none && m_platformDark);
    // The first time through, m_applied is empty: a light choice returns here and keeps the
    // platform's look, while dark applies. After a dark look has been applied, a later light
    // choice applies the light palette.
    if (m_applied == dark || (!m_applied && !dark))
        return;
    m_applied = dark;
    Appearance::apply(dark);
}

} // namespace dotwren
