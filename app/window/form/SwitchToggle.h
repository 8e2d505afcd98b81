#pragma once

#include <QAbstractButton>

namespace dotwren {

// An on/off switch: a rounded track in the brand colour while on, with a round knob at its end.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dotwren
