#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// Formatting of counts that can grow large (tokens, downloads, likes). Compact
// forms count in powers of ten thousand for Chinese, Japanese and Korean and use
// English K/M/B/T suffixes with an English decimal point for every other language.
class CountFormat {
public:
    static QString compact(qint64 n, const QLocale& locale);
    static QString exact(qint64 n, const QLocale& locale);
    // The form the user chose (NumberScale); the preference is read on every call.
    static QString scaled(qint64 n, const QLocale& locale);

    static std::optional<QStringList> eastAsianUnits(const QLocale& locale);
    static double oneDecimal(double x);
    static bool isChinese(const QLocale& locale);

private:
    static QString eastAsian(qint64 n, const QStringList& units, const QLocale& locale);
    static QString englishCompact(qint64 n);
    static const QLocale& si();
};
