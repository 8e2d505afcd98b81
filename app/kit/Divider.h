#pragma once

#include <QWidget>

namespace dotwren {

// A one-pixel horizontal separator line across the full width.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dotwren
