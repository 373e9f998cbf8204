#include "Shared/CLocaleNumber.h"

#include <QByteArray>
#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// Adds one unit in the last place to a string of decimal digits.
void incrementDigits(QByteArray& digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.prepend('1');
}

}

QString cLocaleFixed(double value, int fractionDigits)
{
    // to_chars ignores the process locale, which may use "," as its decimal separator.
    std::array<char, 512> digits {}; // room for the largest double written out in full
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                       std::chars_format::fixed, fractionDigits);
    return QString::fromLatin1(digits.data(), qsizetype(written.ptr - digits.data()));
}

std::optional<double> cLocaleParse(const QByteArray& text)
{
    char* end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale());
    // An embedded NUL also stops the parse short of the end.
    if (text.isEmpty() || end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

double roundedHalfEven(double value, int fractionDigits)
{
    if (!std::isfinite(value))
        return value;
    QByteArray text = QByteArray::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf('.');
    if (point < 0 || text.size() - point - 1 <= fractionDigits)
        return value;
    QByteArray kept = text.left(point) + text.mid(point + 1, fractionDigits);
    const QByteArray rest = text.mid(point + 1 + fractionDigits);
    const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.mid(1).count('0') != rest.size() - 1);
    const bool exactlyHalf = rest[0] == '5' && !aboveHalf;
    const bool lastIsOdd = (kept.back() - '0') % 2 == 1;
    if (aboveHalf || (exactlyHalf && lastIsOdd))
        incrementDigits(kept);
    kept.insert(kept.size() - fractionDigits, '.');
    const double rounded = kept.toDouble();
    return value < 0 ? -rounded : rounded;
}
