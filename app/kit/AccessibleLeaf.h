#pragma once

#include <QAccessible>

class QWidget;

namespace dotwren {

// Makes a widget one element for screen readers, read by its accessible name alone: the labels inside it
// say the same words and stay unexposed, so nothing is read twice.
void makeAccessibleLeaf(QWidget* widget, QAccessible::Role role);

// Keeps a widget and what it holds away from screen readers: what it shows is read elsewhere.
void hideFromScreenReaders(QWidget* widget);

} // namespace dotwren
