/*
 * Gives labels the accessible role of a heading through a factory that Qt asks for each object's
 * interface. markAsHeading installs the factory once, tags the label with a dynamic property and
 * drops any interface already made, so that the next one comes from the factory. The factory
 * answers only for QLabels that carry the tag.
 */
#include "app/kit/AccessibleHeading.h"

#include "app/kit/AccessibleRenewal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace dotwren {

namespace {

const char* const headingProperty = "dotwrenHeading";

class HeadingInterface : public QAccessibleWidget {
public:
    explicit HeadingInterface(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // The name is read from the label on every query, so it follows later text changes.
        if (kind == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* headingFactory(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (label && label->property(headingProperty).toBool())
        return new HeadingInterface(label);
    // Returning nullptr leaves the object to the other factories and to Qt's default interface.
    return nullptr;
}

} // namespace

void markAsHeading(QLabel* label)
{
    // A function-local static is initialised once, even across threads, so the factory is
    // installed on the first call only.
    static const bool installed = (QAccessible::installFactory(headingFactory), true);
    (void)installed;
    label->setProperty(headingProperty, true);
    renewAccessible(label);
}

void announceFocus(QWidget* widget)
{
    // A Focus event sent for the widget makes the screen reader read it again, without moving the
    // focus.
    QAccessibleEvent event(widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace dotwren
