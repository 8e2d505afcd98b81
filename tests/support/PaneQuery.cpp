/*
 * Queries widget trees for tests: visible push buttons by their text, and whether visible labels
 * overlap or are shorter than one line of their font.
 */
#include "tests/support/PaneQuery.h"

#include <QLabel>

namespace dotwren::test {

QStringList buttonTitles(const QWidget* within)
{
    QStringList titles;
    if (!within)
        return titles;
    // findChildren searches every level below within, and isVisibleTo judges visibility relative
    // to within, so a container that is not shown still yields its buttons.
    for (const QPushButton* button : within->findChildren<QPushButton*>())
        if (button->isVisibleTo(within) && !button->text().isEmpty())
            titles << button->text();
    return titles;
}

QPushButton* buttonTitled(const QWidget* within, const QString& title)
{
    if (!within)
        return nullptr;
    for (QPushButton* button : within->findChildren<QPushButton*>())
        if (button->isVisibleTo(within) && button->text() == title)
            return button;
    return nullptr;
}

bool laidOutCleanly(const QWidget* widget)
{
    QList<QRect> labels;
    // Unlike the button queries, widget must not be null.
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(widget) || label->text().isEmpty())
            continue;
        // Maps each label into the widget's coordinates, so labels under different parents compare
        // in one space.
        const QRect frame(label->mapTo(widget, QPoint(0, 0)), label->size());
        // A label squeezed below the height of one line clips its text.
        if (label->height() < label->fontMetrics().height())
            return false;
        // Each label is tested against those already kept, so every pair is compared once.
        for (const QRect& other : labels)
            if (frame.intersects(other))
                return false;
        labels << frame;
    }
    return true;
}

} // namespace dotwren::test
