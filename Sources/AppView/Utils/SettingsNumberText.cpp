/*
 * Converts between the text of a settings field and numbers, without regard to the process locale.
 * Reading is strict: input that does not fit as a whole gives no value instead of a partial one.
 * Writing picks a notation by the size of the value, and formatBits falls back on shortestDecimal
 * for what it can't show as an integer.
 */
#include "AppView/Utils/SettingsNumberText.h"

#include "Shared/CLocaleNumber.h"
#include "Shared/DecimalText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Also takes in Unicode space separators such as the no-break space; a line feed is a control
// character, so it does not count.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The 64 characters suffice because the fixed form is only asked for below 1e16 and from 1e-4 up.
QString shortestChars(double value, std::chars_format format)
{
    std::array<char, 64> digits {};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value, format);
    return QString::fromLatin1(digits.data(), qsizetype(written.ptr - digits.data()));
}

}

QString SettingsNumberText::trimmedBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<qint64> SettingsNumberText::wholeNumber(const QString& text)
{
    return DecimalText::toInt64(text);
}

std::optional<double> SettingsNumberText::finiteNumber(const QString& text)
{
    // The C library skips leading white space on its own; these texts must not start with any.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const std::optional<double> value = cLocaleParse(text.toUtf8());
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString SettingsNumberText::shortestDecimal(double value)
{
    if (!std::isfinite(value))
        return shortestChars(value, std::chars_format::general);
    const double magnitude = std::fabs(value);
    // Zero is exempt from the lower bound, so it takes the fixed path and reads 0.0 instead of
    // 0e+00.
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16))
        return shortestChars(value, std::chars_format::scientific);
    QString text = shortestChars(value, std::chars_format::fixed);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString SettingsNumberText::formatPct(double value)
{
    QString text = cLocaleFixed(value, 6);
    // The six decimals guarantee a point that stops this loop: 100.000000 shrinks to "100." and
    // then to 100, never to 1.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString SettingsNumberText::formatBits(double value)
{
    // 2^63 itself is outside the range; every double below it converts exactly.
    if (std::isfinite(value) && value == std::round(value) && value >= -9223372036854775808.0
        && value < 9223372036854775808.0)
        return QString::number(qint64(value));
    return shortestDecimal(value);
}
