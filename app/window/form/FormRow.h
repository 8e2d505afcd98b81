#pragma once

#include <QWidget>

class QHBoxLayout;

namespace dotwren {

// A row of a form section: its label on the leading side, its controls on the trailing side.
class FormRow : public QWidget {
    Q_OBJECT
public:
    explicit FormRow(QWidget* label = nullptr, QWidget* parent = nullptr);

    // The controls follow one another at the trailing edge, 8 apart.
    void addControl(QWidget* control);
    QHBoxLayout* controls() const { return m_controls; }

private:
    QHBoxLayout* m_controls;
};

} // namespace dotwren
