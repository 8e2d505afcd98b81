/*
 * Maps each icon state to an integer key and keeps one engine-backed icon per key, built on first
 * request.
 */
#include "app/tray/StatusIconCache.h"

#include "app/tray/StatusIconEngine.h"

namespace dotwren {

namespace {

int keyOf(const StatusIconState& state)
{
    // Printing and badge take the two low bits and the percent plus one fills the rest, so keys
    // never collide. For example, printing with a badge at 37% gives 1 + 2 + 38 × 4 = 155, and 0%
    // gives 4, not 0.
    return (state.printing ? 1 : 0) + (state.badge ? 2 : 0) + (state.percent ? (*state.percent + 1) * 4 : 0);
}

} // namespace

StatusIconCache::StatusIconCache(SymbolPainter symbols)
    : m_symbols(std::move(symbols))
{
}

QIcon StatusIconCache::icon(const StatusIconState& state)
{
    auto found = m_icons.find(keyOf(state));
    if (found == m_icons.end())
        found = m_icons.emplace(keyOf(state), QIcon(new StatusIconEngine(state, m_symbols))).first;
    return found->second;
}

} // namespace dotwren
