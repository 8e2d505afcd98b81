#pragma once

#include "links/base/NearbyDevice.h"

#include <QPushButton>

namespace dotwren {

class ElidedLabel;
class SymbolView;

// A found printer as one flat button over the whole row: its name, how strong its signal is, and a check
// mark when it is the remembered printer.
class NearbyPrinterRow : public QPushButton {
    Q_OBJECT
public:
    NearbyPrinterRow(const NearbyDevice& device, bool remembered, QWidget* parent = nullptr);

    ElidedLabel* nameLabel() const { return m_name; }
    // None unless the device is the remembered printer.
    SymbolView* checkMark() const { return m_check; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedLabel* m_name;
    SymbolView* m_check = nullptr;
};

} // namespace dotwren
