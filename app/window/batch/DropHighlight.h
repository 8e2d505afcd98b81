#pragma once

#include <QWidget>

namespace dotwren {

// The brand-coloured outline over the Print pane's content while files are dragged over it. It lets every
// mouse event through to what lies below.
class DropHighlight : public QWidget {
    Q_OBJECT
public:
    explicit DropHighlight(QWidget* parent = nullptr);

    // The outline's frame: 8 inside the content's edges.
    QRect outline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dotwren
