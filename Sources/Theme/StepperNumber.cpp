/*
 * Reads a field's text as a number, steps it and writes it back. stepText() chains the three, so
 * unreadable text steps from 0.
 */
#include "Theme/StepperNumber.h"

#include "Shared/CLocaleNumber.h"

#include <algorithm>
#include <cmath>

namespace {

// front() needs a character, so read() rules out empty text first.
bool startsWithBlankOrControl(const QString& text)
{
    static const QString blanks = QStringLiteral(" \t\n\v\f\r");
    return blanks.contains(text.front()) || text.front() == QChar(0);
}

}

double StepperNumber::read(const QString& text)
{
    if (text.isEmpty() || startsWithBlankOrControl(text))
        return 0;
    return cLocaleParse(text.toUtf8()).value_or(0);
}

QString StepperNumber::write(double value)
{
    QString text = QString::number(value, 'f', 6);
    // 2 is first "2.000000", loses its zeros to become "2.", then its point.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0".
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

double StepperNumber::stepped(double value, int direction, std::optional<Range> range, std::optional<double> step)
{
    // A step given without a range is ignored and 1 is used.
    const double increment = range && step ? *step : 1.0;
    double next = direction > 0 ? value + increment : value - increment;
    if (range) {
        // A value that starts outside the range (text reading as 0 under a lower
        // bound of 0.05) is brought into it as well.
        if (std::isnan(next))
            next = range->lower;
        // Clamping needs lower <= upper, and would let NaN through, hence the test above.
        next = std::clamp(next, range->lower, range->upper);
    }
    return next;
}

QString StepperNumber::stepText(const QString& text, int direction, std::optional<Range> range, std::optional<double> step)
{
    return write(stepped(read(text), direction, range, step));
}
