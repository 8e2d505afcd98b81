/*
 * Keeps a single-choice list's current row tied to the focus. showChosen sets the selection and
 * makes the row current only while the list is focused. Gaining the focus makes the selected row
 * current, and losing it clears the current row again, so screen readers hear of a focused row
 * only while the list really has the focus.
 */
#include "app/kit/ChoiceList.h"

namespace dotwren {

ChoiceList::ChoiceList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ChoiceList::showChosen(int row)
{
    const QModelIndex wanted = model()->index(row, 0);
    // A row of -1, or one past the end, gives an invalid index: the selection and the current row
    // are both cleared.
    if (!wanted.isValid()) {
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    // Selecting only when the selection differs from this one row avoids selection-change signals
    // when nothing changes.
    if (!selectionModel()->isSelected(wanted) || selectedItems().size() != 1)
        selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect);
    if (hasFocus() && currentIndex() != wanted)
        selectionModel()->setCurrentIndex(wanted, QItemSelectionModel::NoUpdate);
}

void ChoiceList::focusInEvent(QFocusEvent* event)
{
    const QList<QModelIndex> selected = selectionModel()->selectedIndexes();
    // This runs before the base handler, so the selected row is current when the focus arrives and
    // the arrow keys go on from it.
    if (!currentIndex().isValid() && !selected.isEmpty())
        selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
    QListWidget::focusInEvent(event);
}

void ChoiceList::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first, and the current row is cleared after it, so no row keeps
    // claiming the focus.
    QListWidget::focusOutEvent(event);
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

} // namespace dotwren
