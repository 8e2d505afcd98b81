#pragma once

#include <QWidget>

class QLabel;

namespace dotwren {

// A title with an optional secondary detail below it that wraps onto as many lines as it needs.
class RowLabel : public QWidget {
    Q_OBJECT
public:
    explicit RowLabel(const QString& title, const QString& detail = {}, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // None when the row has no detail.
    QLabel* detailLabel() const { return m_detail; }

private:
    QLabel* m_title;
    QLabel* m_detail = nullptr;
};

} // namespace dotwren
