#pragma once

#include <QPushButton>

namespace dotwren {

// A push button filled with the brand colour and lettered in white: the one main action of a view.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor letterColor() const;
};

} // namespace dotwren
