#include "Theme/CountFormat.h"

#include "Shared/CLocaleNumber.h"
#include "Theme/NumberScale.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<double, 3> eastAsianDivisors{1e4, 1e8, 1e12};

// Magnitude as a double; also safe for the most negative count, whose magnitude
// does not fit a signed 64-bit number.
double magnitude(qint64 n)
{
    return std::fabs(static_cast<double>(n));
}

}

const QLocale& CountFormat::si()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

bool CountFormat::isChinese(const QLocale& locale)
{
    return locale.language() == QLocale::Chinese;
}

std::optional<QStringList> CountFormat::eastAsianUnits(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Chinese:
        if (locale.script() == QLocale::TraditionalHanScript)
            return QStringList{QStringLiteral("萬"), QStringLiteral("億"), QStringLiteral("兆")};
        return QStringList{QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};
    case QLocale::Japanese:
        return QStringList{QStringLiteral("万"), QStringLiteral("億"), QStringLiteral("兆")};
    case QLocale::Korean:
        return QStringList{QStringLiteral("만"), QStringLiteral("억"), QStringLiteral("조")};
    default:
        return std::nullopt;
    }
}

double CountFormat::oneDecimal(double x)
{
    // Ties to even on the shortest decimal form, as the platform's formatter rounds.
    return roundedHalfEven(x, 1);
}

QString CountFormat::compact(qint64 n, const QLocale& locale)
{
    if (const auto units = eastAsianUnits(locale))
        return magnitude(n) >= 1e4 ? eastAsian(n, *units, locale) : exact(n, locale);
    return magnitude(n) >= 1000 ? englishCompact(n) : exact(n, locale);
}

QString CountFormat::exact(qint64 n, const QLocale& locale)
{
    return (isChinese(locale) ? locale : si()).toString(n);
}

QString CountFormat::scaled(qint64 n, const QLocale& locale)
{
    return storedNumberScale() == NumberScale::exact ? exact(n, locale) : compact(n, locale);
}

QString CountFormat::eastAsian(qint64 n, const QStringList& units, const QLocale& locale)
{
    const double a = magnitude(n);
    int i = a >= 1e12 ? 2 : a >= 1e8 ? 1 : 0;
    if (oneDecimal(a / eastAsianDivisors[i]) >= 1e4 && a < 1e12)
        ++i;
    const double v = static_cast<double>(n) / eastAsianDivisors[i];
    return locale.toString(oneDecimal(v), 'f', 1) + units[i];
}

QString CountFormat::englishCompact(qint64 n)
{
    // Short scale with at most one fraction digit; a value that rounds up to a
    // thousand of one unit moves to the next (999,950 shows as 1M, not 1000K).
    static const std::array<QString, 4> suffixes{
        QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("B"), QStringLiteral("T")};
    const double a = magnitude(n);
    std::size_t i = 0;
    double divisor = 1e3;
    while (i + 1 < suffixes.size() && a >= divisor * 1e3) {
        divisor *= 1e3;
        ++i;
    }
    if (oneDecimal(a / divisor) >= 1e3 && i + 1 < suffixes.size()) {
        divisor *= 1e3;
        ++i;
    }
    QString digits = QString::number(oneDecimal(a / divisor), 'f', 1);
    if (digits.endsWith(QLatin1String(".0")))
        digits.chop(2);
    return (n < 0 ? QStringLiteral("-") : QString()) + digits + suffixes[i];
}
