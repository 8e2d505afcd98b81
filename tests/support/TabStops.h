#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

class QWidget;

namespace dotwren::test {

// What a screen reader says for an element: its label (a buddy's text when it has one, as a combo box
// on Linux takes none of its own), its role and its value.
QString spokenAs(QAccessibleInterface* element);

// The Tab stops inside a widget in the order Tab visits them, from the window's focus chain: the shown,
// enabled widgets that take Tab, each as the screen reader says it.
QStringList spokenTabStops(const QWidget* within);

// What a screen reader's review of a widget reads: every shown element inside it that has a name, depth
// first, each as spokenAs says it.
QStringList spokenElements(const QWidget* within);

} // namespace dotwren::test
