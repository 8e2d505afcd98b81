/*
 * Builds one labelled slider row and ties it to a write callback. Each value change of the inner
 * slider, whether from a drag, a key or setRealValue, updates the value label and calls the
 * callback; setValue blocks that signal so that a value read from storage is only shown. An
 * accessibility factory, installed on the first construction, gives the row and its inner slider
 * interfaces that both resolve to the row and write through the same rounding. alignColumns is a
 * separate static step over finished rows that equalises label widths.
 */
#include "app/window/form/QualitySlider.h"

#include "app/kit/AccessibleRenewal.h"
#include "app/kit/UiFont.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace dotwren {

namespace {

// Named before anything can ask for its accessible interface, which is made once per object.
const char* const innerSliderName = "qualitySlider";

// The factory recognises the inner slider only by this object name together with a QualitySlider
// parent, so both must be set for the slider to get the row's interface.
QSlider* innerSlider(QWidget* row)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(innerSliderName);
    slider->setParent(row);
    return slider;
}

// Captions use the smaller font and the placeholder colour so they read as secondary to the title.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(11));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The row as assistive technology sees it: a group named by the title, and in it the slider that takes the
// focus, named by the title too. Both write a value through the same rounding as every other real value.
class QualitySliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    QualitySliderAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // Both roles take their name from the row's title; every other text kind keeps the widget
        // default.
        return kind == QAccessible::Name ? row()->title() : QAccessibleWidget::text(kind);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The value interface is offered for both roles, so the group and the slider report and
        // accept the same value.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return row()->value(); }
    // Goes through setRealValue, so 3.6 becomes 4 and the write callback runs; QSlider bounds the
    // result, so 7.2 on a 1 to 5 range lands on 5.
    void setCurrentValue(const QVariant& value) override { row()->setRealValue(value.toDouble()); }
    QVariant maximumValue() const override { return row()->slider()->maximum(); }
    QVariant minimumValue() const override { return row()->slider()->minimum(); }
    // Matches the slider's single and page step of 1.
    QVariant minimumStepSize() const override { return 1; }

private:
    QualitySlider* row() const
    {
        // A Slider-role interface wraps the inner slider, whose parent is the row; a Grouping-role
        // interface wraps the row itself. The cast is sound only because accessibleRow checked the
        // parent.
        return role() == QAccessible::Slider ? static_cast<QualitySlider*>(widget()->parentWidget())
                                             : static_cast<QualitySlider*>(widget());
    }
};

QAccessibleInterface* accessibleRow(const QString& className, QObject* object)
{
    // Returning null leaves the object to Qt's other factories and its default interfaces.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // The class name is the meta-object name, which includes the namespace.
    if (className == QLatin1String("dotwren::QualitySlider"))
        return new QualitySliderAccessible(widget, QAccessible::Grouping);
    // Any other QSlider, including one without this name or parent, keeps the default interface.
    if (className == QLatin1String("QSlider") && object->objectName() == QLatin1String(innerSliderName)
        && qobject_cast<QualitySlider*>(widget->parentWidget()))
        return new QualitySliderAccessible(widget, QAccessible::Slider);
    return nullptr;
}

} // namespace

QualitySlider::QualitySlider(const QString& title, int minimum, int maximum, const QString& low, const QString& high,
    std::function<void(int)> write, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_write(std::move(write))
    , m_titleLabel(new QLabel(title, this))
    , m_valueLabel(new QLabel(this))
    , m_low(caption(low, this))
    , m_slider(innerSlider(this))
    , m_high(caption(high, this))
{
    // The function-local static runs the lambda once per process, so later rows do not install the
    // factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleRow);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    renewAccessible(this);
    renewAccessible(m_slider);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    m_titleLabel->setFont(uiFont(13));
    row->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    // The body font's digits share one width, so the title does not shift as the value changes.
    m_valueLabel->setFont(uiFont(13));
    m_valueLabel->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_valueLabel, 0, Qt::AlignVCenter);
    // The stretch and the slider group share the spare width, so the slider group sits toward the
    // right edge.
    row->addStretch(1);

    auto* content = new QHBoxLayout;
    content->setSpacing(8);
    // The captions hug the slider when they get more room than they need.
    m_low->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    content->addWidget(m_low, 0, Qt::AlignVCenter);
    // A page step of 1 makes Page Up and Page Down move as far as the arrow keys.
    m_slider->setRange(minimum, maximum);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // Expanding between 140 and 220 pixels, the slider grows with the row only up to its maximum.
    m_slider->setMinimumWidth(140);
    m_slider->setMaximumWidth(220);
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content->addWidget(m_slider, 1, Qt::AlignVCenter);
    content->addWidget(m_high, 0, Qt::AlignVCenter);
    row->addLayout(content, 1);

    setAccessibleName(title);
    // Because this runs on every change, each step is written at once rather than when the drag
    // ends.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_valueLabel->setNum(value);
        m_write(value);
    });
    // setRange has already bounded the slider's starting value, so a 1 to 10 range shows 1 here.
    m_valueLabel->setNum(m_slider->value());
}

void QualitySlider::alignColumns(const std::vector<QualitySlider*>& rows)
{
    // Gives the largest width over all rows, or 0 when there are none.
    const auto widest = [&rows](const auto& width) {
        int most = 0;
        for (const QualitySlider* row : rows)
            most = std::max(most, width(*row));
        return most;
    };
    // Turns a pointer to one of the label members into a function that reads that label's hinted
    // width from a row.
    const auto hinted = [](QLabel* QualitySlider::*part) {
        return [part](const QualitySlider& row) { return (row.*part)->sizeHint().width(); };
    };
    const int title = widest(hinted(&QualitySlider::m_titleLabel));
    const int low = widest(hinted(&QualitySlider::m_low));
    const int high = widest(hinted(&QualitySlider::m_high));
    // Room for the longest value of any row, so neither row shifts while its slider moves.
    const int value = widest([](const QualitySlider& row) {
        const QFontMetrics metrics(row.m_valueLabel->font());
        // Measures the maximum's digits in the label's font; a maximum of 100 reserves the width
        // of "100".
        return metrics.horizontalAdvance(QString::number(row.m_slider->maximum()));
    });
    // Set as minimum widths, so a label that needs more room can still grow.
    for (QualitySlider* row : rows) {
        row->m_titleLabel->setMinimumWidth(title);
        row->m_valueLabel->setMinimumWidth(value);
        row->m_low->setMinimumWidth(low);
        row->m_high->setMinimumWidth(high);
    }
}

// std::round sends 2.5 to 3 and -2.5 to -3 before the cast.
int QualitySlider::rounded(double value) { return static_cast<int>(std::round(value)); }

void QualitySlider::setValue(int value)
{
    // With signals blocked, m_write is not called; the label is then read back from the slider, so
    // 12 on a 1 to 10 range shows 10.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(value);
    m_valueLabel->setNum(m_slider->value());
}

int QualitySlider::value() const { return m_slider->value(); }

// No blocker here, so a change reaches m_write; QSlider emits nothing when the rounded value
// equals the current one.
void QualitySlider::setRealValue(double value) { m_slider->setValue(rounded(value)); }

} // namespace dotwren
