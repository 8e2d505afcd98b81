#pragma once

#include <QWidget>

class QLabel;

namespace dotwren {

class CountBadge;
class ElidedLabel;

// One row of the sidebar: the pane's symbol and title, and for the Printer row a second, secondary line
// that is cut short rather than wrapped; the Print row carries a count badge.
class SidebarRow : public QWidget {
    Q_OBJECT
public:
    SidebarRow(const QString& symbol, const QString& title, bool withStatus, bool withBadge, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // None on rows without them.
    ElidedLabel* statusLabel() const { return m_status; }
    CountBadge* badge() const { return m_badge; }

    void setStatus(const QString& status);
    QString status() const;

private:
    QLabel* m_title;
    ElidedLabel* m_status = nullptr;
    CountBadge* m_badge = nullptr;
};

} // namespace dotwren
