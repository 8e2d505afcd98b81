#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace dotwren {

// A tinted banner with a symbol, a title and a message, and optionally an action button and a dismiss
// button at its trailing edge. It carries its own outer space: the pane inset on both sides, 12 below.
class Notice : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString title;
        std::function<void()> run;
    };

    Notice(const QString& symbol, const QColor& tint, const QString& title, const QString& message,
        std::optional<Action> action = std::nullopt, std::function<void()> onDismiss = {}, QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    // None without an action or a dismiss closure.
    QPushButton* actionButton() const { return m_action; }
    QToolButton* dismissButton() const { return m_dismiss; }
    // The frame of the tinted background, inside the outer space.
    QRect backgroundRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QColor m_tint;
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_action = nullptr;
    QToolButton* m_dismiss = nullptr;
};

} // namespace dotwren
