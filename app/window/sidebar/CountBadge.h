#pragma once

#include <QWidget>

namespace dotwren {

// A number in a small pill, as a list row shows a count; hidden while the count is 0.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    QString text() const { return QString::number(m_count); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
};

} // namespace dotwren
