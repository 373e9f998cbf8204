/*
 * Turns a profile's loosely typed settings map into typed values and into the short label texts of
 * its acceleration chips. A label function looks up a key, passes the optional result to one of
 * the typed readers, and builds its text from whatever came back. A missing key and a value of the
 * wrong kind both become nullopt on that path, so the matching detail is dropped or replaced by a
 * default. Nothing is stored between calls; the output depends on the map, the `on` flag and the
 * current translations.
 */
#include "AppView/Utils/ProfileSettingsReaders.h"

#include "Shared/Localized.h"

#include <QStringList>

#include <cmath>
#include <cstdio>

namespace ProfileSettingsReaders {

namespace {

// The C formatter, whose rounding of halves goes to even as the short forms expect.
QString cFormat(const char* format, double value)
{
    // snprintf cuts its output to the buffer and terminates it, so a huge value (a double near
    // 1e300 prints about 300 digits) comes out shortened to 63 characters rather than overrunning.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

// Guards the casts to qint64 in this file: converting a double outside the integer's range is
// undefined behaviour in C++. NaN and the infinities are refused as well.
bool fitsInt64(double value)
{
    // -2^63 is exact as a double; 2^63 is the first value past the range.
    return std::isfinite(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

// Only spaces and tabs go, unlike QString::trimmed(), so a line break at either end stays part of
// the text. For a text of blanks alone the first loop runs `start` up to `end`, the second does
// nothing, and the result is empty.
QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

}

// A key that is present but holds null gives an engaged optional of kind null, not nullopt.
// isEmptyValue treats the two alike, and the typed readers return nullopt for both.
std::optional<AnyCodable> lookup(const AnyCodable::Map& settings, const QString& key)
{
    const auto it = settings.constFind(key);
    if (it == settings.cend())
        return std::nullopt;
    return *it;
}

// Only absence, null and zero-length strings, lists and maps count as empty. False, 0 and a string
// of spaces are values, since nothing is trimmed here.
bool isEmptyValue(const std::optional<AnyCodable>& value)
{
    if (!value)
        return true;
    switch (value->kind()) {
    case AnyCodable::Kind::null:
        return true;
    case AnyCodable::Kind::string:
        return value->stringValue()->isEmpty();
    case AnyCodable::Kind::array:
        return value->arrayValue()->isEmpty();
    case AnyCodable::Kind::map:
        return value->mapValue()->isEmpty();
    default:
        return false;
    }
}

std::optional<double> doubleOf(const std::optional<AnyCodable>& value)
{
    if (!value)
        return std::nullopt;
    // Whole numbers are accepted too, so 4 and 4.0 read the same. Beyond 2^53 the conversion may
    // round to a neighbouring double.
    if (value->kind() == AnyCodable::Kind::integer)
        return double(*value->integerValue());
    if (value->kind() == AnyCodable::Kind::floating)
        return *value->floatValue();
    return std::nullopt;
}

std::optional<qint64> intOf(const std::optional<AnyCodable>& value)
{
    if (!value)
        return std::nullopt;
    if (value->kind() == AnyCodable::Kind::integer)
        return *value->integerValue();
    if (value->kind() == AnyCodable::Kind::floating) {
        const double number = *value->floatValue();
        // Dropping the fraction goes toward zero: 2.7 gives 2 and -2.7 gives -2. A number out of
        // range falls through to nullopt instead of being clamped.
        if (fitsInt64(number))
            return qint64(std::trunc(number));
    }
    return std::nullopt;
}

std::optional<bool> boolOf(const std::optional<AnyCodable>& value)
{
    if (value && value->kind() == AnyCodable::Kind::boolean)
        return *value->boolValue();
    return std::nullopt;
}

std::optional<QString> trimmedTextOf(const std::optional<AnyCodable>& value)
{
    if (!value || value->kind() != AnyCodable::Kind::string)
        return std::nullopt;
    const QString text = trimmedSpacesAndTabs(*value->stringValue());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> nonEmptyKwargCount(const std::optional<AnyCodable>& value)
{
    if (!value)
        return std::nullopt;
    // The count stays 0 for scalars and strings, so they end in nullopt just as an empty container
    // does; a returned count is at least 1.
    qint64 count = 0;
    if (value->kind() == AnyCodable::Kind::map)
        count = value->mapValue()->size();
    else if (value->kind() == AnyCodable::Kind::array)
        count = value->arrayValue()->size();
    if (count == 0)
        return std::nullopt;
    return count;
}

QString fmtCtx(double tokens)
{
    // The unit is picked before rounding. 1,500,000 gives "1.5M", 2,000,000 gives "2M" and
    // 1,048,576 gives "1.0M", because its quotient is not whole. Just under the limit, 999,999 is
    // still in the thousands and gives "1000K".
    if (tokens >= 1'000'000) {
        const double millions = tokens / 1'000'000;
        return cFormat(millions != std::floor(millions) ? "%.1fM" : "%.0fM", millions);
    }
    // Thousands never show a fraction: 8,192 gives "8K", and the exact half 2,500 rounds to the
    // even "2K".
    if (tokens >= 1'000)
        return cFormat("%.0fK", tokens / 1'000);
    return QString::number(qint64(std::trunc(tokens)));
}

// Builds the base name from the scheme, then, only when `on`, appends the bit width and the
// skipped layers. For affine4 with 4 bits and a skip of 2, the untranslated result is "Affine4 KV
// · 4bit / skip 2".
QString turboquantLabel(const AnyCodable::Map& settings, bool on)
{
    // A missing or non-text scheme counts as "turboquant". An unknown text keeps its own value, so
    // it gets the TurboQuant base name but misses the comparison with "turboquant" near the end
    // and is joined by plain concatenation.
    const std::optional<AnyCodable> schemeValue = lookup(settings, QStringLiteral("turboquant_kv_scheme"));
    const QString scheme = schemeValue && schemeValue->kind() == AnyCodable::Kind::string ? *schemeValue->stringValue()
                                                                                           : QStringLiteral("turboquant");
    QString base;
    if (scheme == QLatin1String("affine4"))
        base = QStringLiteral("Affine4 KV");
    else if (scheme == QLatin1String("affine8"))
        base = QStringLiteral("Affine8 KV");
    else
        base = localized("profile.detail.acceleration.turboquant", "TurboQuant KV", "Chip of KV-cache compression");
    if (!on)
        return base;

    QStringList parts;
    if (const std::optional<double> bits = doubleOf(lookup(settings, QStringLiteral("turboquant_kv_bits")))) {
        // A width with a fraction, such as 3.5, goes through the printf format; a whole one, such
        // as 4 or 4.0, is printed as an integer. Infinity equals its own floor and then fails
        // fitsInt64, so it adds no part.
        if (*bits != std::floor(*bits))
            parts << cFormat(localized("profile.detail.acceleration.turboquant.bits_decimal", "%.1fbit",
                                       "KV-cache bit width with a fraction (a printf format)")
                                 .toUtf8()
                                 .constData(),
                             *bits);
        else if (fitsInt64(*bits))
            parts << localized("profile.detail.acceleration.turboquant.bits_int", "%1bit", "Whole KV-cache bit width")
                         .arg(QString::number(qint64(*bits)));
    }
    // Zero and negative values mean no skip to show, so the part is left out.
    if (const std::optional<qint64> skip = intOf(lookup(settings, QStringLiteral("turboquant_skip_last"))); skip && *skip >= 1)
        parts << localized("profile.detail.acceleration.turboquant.skip", "skip %1", "Last layers left uncompressed")
                     .arg(QString::number(*skip));
    if (parts.isEmpty())
        return base;
    const QString joined = parts.join(QStringLiteral(" / "));
    if (scheme == QLatin1String("turboquant"))
        return localized("profile.detail.acceleration.turboquant.with_parts", "TurboQuant KV · %1",
                         "KV-cache compression chip with its details")
            .arg(joined);
    return base + QStringLiteral(" · ") + joined;
}

QString dflashLabel(const AnyCodable::Map& settings, bool on)
{
    // The drafter is named only when the feature is on and the ID is not blank; otherwise the
    // plain name is used.
    if (on) {
        if (const std::optional<QString> drafter = trimmedTextOf(lookup(settings, QStringLiteral("dflash_draft_model"))))
            return localized("profile.detail.acceleration.dflash.with_drafter", "DFlash · %1",
                             "Speculative drafter chip with the drafter model ID")
                .arg(*drafter);
    }
    return localized("profile.detail.acceleration.dflash", "DFlash", "Speculative drafter chip");
}

QString dflashQuantLabel(const AnyCodable::Map& settings)
{
    // An absent or unreadable setting shows as 4 bits and group size 64, so an empty map gives W4
    // G64. Changing these fallbacks changes what the chip claims for profiles that leave the keys
    // out.
    const qint64 bits = intOf(lookup(settings, QStringLiteral("dflash_draft_quant_weight_bits"))).value_or(4);
    const qint64 group = intOf(lookup(settings, QStringLiteral("dflash_draft_quant_group_size"))).value_or(64);
    return localized("profile.detail.acceleration.dflash_quant", "Drafter quant · W%1 G%2",
                     "Drafter quantisation chip: weight bits and group size")
        .arg(QString::number(bits), QString::number(group));
}

QString specprefillLabel(const AnyCodable::Map& settings, bool on)
{
    const QString base = localized("profile.detail.acceleration.specprefill", "SpecPrefill", "Sparse prefill chip");
    if (!on)
        return base;
    QStringList parts;
    // The setting is a share of one: 0.2 becomes "20%". The doubled percent sign in the format
    // prints a single one.
    if (const std::optional<double> keep = doubleOf(lookup(settings, QStringLiteral("specprefill_keep_pct"))))
        parts << cFormat("%.0f%%", *keep * 100);
    // The threshold is shortened by fmtCtx, so 8192 reads "≥8K tk".
    if (const std::optional<qint64> threshold = intOf(lookup(settings, QStringLiteral("specprefill_threshold"))))
        parts << localized("profile.detail.acceleration.specprefill.threshold", "≥%1 tk",
                           "Prompt length from which sparse prefill runs")
                     .arg(fmtCtx(double(*threshold)));
    if (parts.isEmpty())
        return base;
    return localized("profile.detail.acceleration.specprefill.with_parts", "SpecPrefill · %1",
                     "Sparse prefill chip with its details")
        .arg(parts.join(QStringLiteral(" / ")));
}

}
