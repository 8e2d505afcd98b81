/*
 * Shows a copy count of 1 to 99 as text such as "3 copies", on screen and to screen readers. Typed
 * text is read by its leading number, so "3 copies" and "3" both give 3. A factory, installed once
 * per process, gives every stepper an accessible interface. That interface names the stepper by
 * its shown text and exposes it as a value control. Each value change refreshes the description
 * and announces a name change.
 */
#include "app/window/batch/CopiesStepper.h"

#include "app/kit/AccessibleRenewal.h"

#include <QAccessibleWidget>
#include <QRegularExpression>

namespace dotwren {

namespace {

// The leading number of a typed text such as "3 copies" or "3".
int leadingNumber(const QString& text, bool* ok)
{
    // The match is anchored after optional blanks: "12abc" gives 12, while "copies 3" has no
    // match.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    *ok = match.hasMatch();
    return *ok ? match.captured(1).toInt() : 0;
}

// Named by what it shows, with the copies of each label as its value: Qt's own spin box is named by
// its text alone.
class CopiesAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CopiesAccessible(CopiesStepper* stepper)
        : QAccessibleWidget(stepper, QAccessible::SpinBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return CopiesStepper::copiesText(stepper()->value());
        case QAccessible::Value:
            return CopiesStepper::spokenValue(stepper()->value());
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return stepper()->value(); }
    void setCurrentValue(const QVariant& value) override { stepper()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return stepper()->maximum(); }
    QVariant minimumValue() const override { return stepper()->minimum(); }
    QVariant minimumStepSize() const override { return stepper()->singleStep(); }

private:
    CopiesStepper* stepper() const { return static_cast<CopiesStepper*>(widget()); }
};

QAccessibleInterface* copiesFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("dotwren::CopiesStepper") && object && object->isWidgetType())
        return new CopiesAccessible(static_cast<CopiesStepper*>(object));
    return nullptr;
}

} // namespace

CopiesStepper::CopiesStepper(QWidget* parent)
    : QSpinBox(parent)
{
    // The static initialiser runs only on the first construction, so the factory is added once
    // however many steppers exist.
    static const bool installed = (QAccessible::installFactory(copiesFactory), true);
    (void)installed;
    renewAccessible(this);
    setRange(1, 99);
    setSingleStep(1);
    setAccelerated(false);
    connect(this, &QSpinBox::valueChanged, this, &CopiesStepper::updateSpokenValue);
    updateSpokenValue(value());
}

QString CopiesStepper::copiesText(int copies)
{
    return copies == 1 ? QStringLiteral("1 copy") : QStringLiteral("%1 copies").arg(copies);
}

QString CopiesStepper::spokenValue(int copies)
{
    return copies == 1 ? QStringLiteral("1 copy of each label") : QStringLiteral("%1 copies of each label").arg(copies);
}

QString CopiesStepper::textFromValue(int value) const { return copiesText(value); }

int CopiesStepper::valueFromText(const QString& input) const
{
    bool ok = false;
    const int copies = leadingNumber(input, &ok);
    // Text with no leading number keeps the current value rather than falling to the 0 that
    // leadingNumber returns.
    return ok ? copies : value();
}

QValidator::State CopiesStepper::validate(QString& input, int&) const
{
    bool ok = false;
    const int copies = leadingNumber(input, &ok);
    // Blank input stays Intermediate so the field can be cleared and retyped. Other text without a
    // leading digit is refused as Invalid.
    if (!ok)
        return input.trimmed().isEmpty() ? QValidator::Intermediate : QValidator::Invalid;
    // Out-of-range numbers such as 0 or 150 are Intermediate, not Invalid, so the keystroke is
    // kept while editing.
    return copies >= minimum() && copies <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void CopiesStepper::updateSpokenValue(int copies)
{
    // The NameChanged event makes screen readers fetch the name again, which CopiesAccessible
    // derives from the new value.
    setAccessibleDescription(spokenValue(copies));
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

} // namespace dotwren
