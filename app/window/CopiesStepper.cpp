/*
 * A spin box for 1 to 99 copies that shows "1 copy" or "N copies", reads back whichever number a
 * typed text starts with, and keeps its accessible description in step with the value.
 */
#include "app/window/CopiesStepper.h"

#include <QRegularExpression>

namespace dotwren {

namespace {

// The leading number of a typed text such as "3 copies" or "3".
int leadingNumber(const QString& text, bool* ok)
{
    // Compiled once; "  12 copies" gives 12, while "copies 3" has no leading number and fails.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    *ok = match.hasMatch();
    return *ok ? match.captured(1).toInt() : 0;
}

} // namespace

CopiesStepper::CopiesStepper(QWidget* parent)
    : QSpinBox(parent)
{
    setRange(1, 99);
    setSingleStep(1);
    setAccelerated(false);
    connect(this, &QSpinBox::valueChanged, this, &CopiesStepper::updateSpokenValue);
    // The initial value sends no valueChanged, so the description is set by hand once.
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
    // Text without a leading number keeps the current value rather than falling to zero.
    return ok ? copies : value();
}

QValidator::State CopiesStepper::validate(QString& input, int&) const
{
    bool ok = false;
    const int copies = leadingNumber(input, &ok);
    if (!ok)
        return input.trimmed().isEmpty() ? QValidator::Intermediate : QValidator::Invalid;
    // An out-of-range number such as 0 or 150 is Intermediate, not Invalid, so the user can keep
    // editing it.
    return copies >= minimum() && copies <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void CopiesStepper::updateSpokenValue(int copies) { setAccessibleDescription(spokenValue(copies)); }

} // namespace dotwren
