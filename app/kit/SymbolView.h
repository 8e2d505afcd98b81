#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <functional>

namespace dotwren {

// One symbol drawn in one colour, centred in the widget. The colour is resolved from the palette at each
// paint, so the symbol follows a change between the light and the dark look.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    using Tint = std::function<QColor(const QPalette&)>;

    // points: the symbol's size as a font size of the layouts.
    SymbolView(const QString& symbol, double points, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setTint(Tint tint);
    const QString& symbol() const { return m_symbol; }
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_pixels;
    Tint m_tint;
};

} // namespace dotwren
