#pragma once

#include "app/tray/StatusIconState.h"
#include "app/tray/StatusImage.h"

#include <QIcon>

#include <map>

namespace dotwren {

// One icon per state, made on first use and kept: a progress flood revisits the same few hundred states.
class StatusIconCache {
public:
    explicit StatusIconCache(SymbolPainter symbols);

    QIcon icon(const StatusIconState& state);

private:
    SymbolPainter m_symbols;
    std::map<int, QIcon> m_icons;
};

} // namespace dotwren
