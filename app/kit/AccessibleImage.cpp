/*
 * Gives widgets the accessible role of a graphic through an installed factory, keyed on a dynamic
 * property that markAsImage sets. The interface also offers Qt's image interface: its description
 * is the widget's accessible name and its size is the widget's size. Marking drops the old
 * interface so the factory's one replaces it.
 */
#include "app/kit/AccessibleImage.h"

#include "app/kit/AccessibleRenewal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace dotwren {

namespace {

const char* const imageProperty = "dotwrenImage";

class ImageInterface : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit ImageInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Screen readers reach the image description through this cast; any other interface type
        // goes to the base class.
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString imageDescription() const override { return widget()->accessibleName(); }
    QSize imageSize() const override { return widget()->size(); }
    // rect() of a QAccessibleWidget is in screen coordinates, so the position is the widget's
    // top-left on screen.
    QPoint imagePosition() const override { return rect().topLeft(); }
};

QAccessibleInterface* imageFactory(const QString&, QObject* object)
{
    // isWidgetType is checked before the static_cast, since the factory is asked about every
    // QObject.
    if (object && object->isWidgetType() && object->property(imageProperty).toBool())
        return new ImageInterface(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void markAsImage(QWidget* widget)
{
    static const bool installed = (QAccessible::installFactory(imageFactory), true);
    (void)installed;
    widget->setProperty(imageProperty, true);
    renewAccessible(widget);
}

} // namespace dotwren
