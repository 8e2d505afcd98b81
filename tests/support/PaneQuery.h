#pragma once

#include <QPushButton>
#include <QString>
#include <QStringList>

class QWidget;

namespace dotwren::test {

// The titles of the push buttons shown inside a widget, in the order of its children.
QStringList buttonTitles(const QWidget* within);

// The button with that title inside a widget; none when there is no such button.
QPushButton* buttonTitled(const QWidget* within, const QString& title);

// Whether every child of the widget lies inside it and no two child labels overlap.
bool laidOutCleanly(const QWidget* widget);

} // namespace dotwren::test
