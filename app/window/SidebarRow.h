#pragma once

#include <QWidget>

class QLabel;

namespace dotwren {

class CountBadge;

// One row of the sidebar: the pane's symbol and title, and for the Printer row a second, secondary line
// that is cut short rather than wrapped; the Print row carries a count badge.
class SidebarRow : public QWidget {
    Q_OBJECT
public:
    SidebarRow(const QString& symbol, const QString& title, bool withStatus, bool withBadge, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // None on rows without them.
    QLabel* statusLabel() const { return m_status; }
    CountBadge* badge() const { return m_badge; }

    void setStatus(const QString& status);
    const QString& status() const { return m_fullStatus; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideStatus();

    QLabel* m_title;
    QLabel* m_status = nullptr;
    CountBadge* m_badge = nullptr;
    QString m_fullStatus;
};

} // namespace dotwren
