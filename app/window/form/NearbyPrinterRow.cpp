/*
 * Builds a nearby printer's row as one flat push button. The button lays out a printer symbol, the
 * name elided to fit, the signal text and, for the remembered printer only, a check mark. Its
 * children ignore the mouse so that any click on the row clicks the button. The row paints no
 * frame or text of its own, only a wash while pressed or hovered.
 */
#include "app/window/form/NearbyPrinterRow.h"

#include "app/kit/Colors.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"
#include "app/models/Color.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace dotwren {

NearbyPrinterRow::NearbyPrinterRow(const NearbyDevice& device, bool remembered, QWidget* parent)
    : QPushButton(parent)
    , m_name(new ElidedLabel(this))
{
    const QString name = QString::fromStdString(device.name);
    const QString signal = QString::fromStdString(device.signal());
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The name reads as the device name and signal, followed by the action the click performs.
    setAccessibleName(name + ", " + signal + ". Use this printer");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    auto* symbol = new SymbolView(QStringLiteral("printer"), 14, this);
    symbol->setTint([](const QPalette& palette) { return Colors::secondary(palette); });
    row->addWidget(symbol);
    m_name->setFont(uiFont(13));
    m_name->setFullText(name);
    row->addWidget(m_name, 1);
    auto* strength = new QLabel(signal, this);
    // The object name lets the signal label be found by name.
    strength->setObjectName(QStringLiteral("signal"));
    strength->setFont(uiFont(12));
    strength->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(strength);
    if (remembered) {
        m_check = new SymbolView(QStringLiteral("checkmark"), 13, this);
        m_check->setTint([](const QPalette& palette) { return Color::brand(palette); });
        row->addWidget(m_check);
    }
    // The texts must not take the clicks meant for the row.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Plain rows: a light wash while pressed or hovered instead of a button's frame.
void NearbyPrinterRow::paintEvent(QPaintEvent*)
{
    // At rest nothing is painted, and QPushButton's painting is never called, so no button frame
    // or title shows.
    if (!isDown() && !underMouse())
        return;
    // Pressed rows get 12 % of the text colour, hovered rows 6 %.
    QPainter(this).fillRect(rect(), Colors::withOpacity(palette().color(QPalette::WindowText), isDown() ? 0.12 : 0.06));
}

} // namespace dotwren
