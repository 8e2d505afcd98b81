#pragma once

#include "app/tray/StatusIconState.h"
#include "app/tray/StatusImage.h"

#include <QIconEngine>

namespace dotwren {

// Draws the status icon for one state at whatever size the tray asks for. It keeps only the picture of
// the last size asked, which a tray repaints from: an icon costs next to nothing until a tray shows it.
class StatusIconEngine : public QIconEngine {
public:
    StatusIconEngine(StatusIconState state, SymbolPainter symbols);

    // The sizes offered to trays that take a list of pictures.
    static QList<QSize> offeredSizes();

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

    // The icon at a square pixel size, undimmed.
    QImage draw(int side) const;

private:
    StatusIconState m_state;
    SymbolPainter m_symbols;
    QPixmap m_drawn;
};

} // namespace dotwren
