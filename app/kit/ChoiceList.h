#pragma once

#include <QListWidget>

namespace dotwren {

// A list of single choices that has a current row only while it has the focus: Qt reports a list's
// current row to screen readers as focused, and tells them when it changes, whether the list has the
// focus or not, so a list without it would claim the focus too. Taking the focus, the chosen row becomes
// current, so the arrow keys go on from it.
class ChoiceList : public QListWidget {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent = nullptr);

    // Selects the row alone, or nothing for -1; it is current too while the list has the focus.
    void showChosen(int row);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace dotwren
