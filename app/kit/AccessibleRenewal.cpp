/*
 * Deletes the accessible interface already cached for an object, if any, by its unique id; the
 * next query builds a new one through the factories installed now.
 */
#include "app/kit/AccessibleRenewal.h"

#include <QAccessible>

namespace dotwren {

void renewAccessible(QObject* object)
{
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace dotwren
