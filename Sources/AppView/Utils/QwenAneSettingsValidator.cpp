/*
 * Validates the ANE and CPU settings typed as text, giving either the parsed number or a ready
 * message. Parsing goes through two general functions, one for integers with a caller-supplied
 * check and one for fractions with bounds; the named validators only add their label and limits.
 * Some settings depend on another field, so those validators take both texts and may return an
 * error about the other one. No state is kept, so after an edit to one field of such a pair the
 * other needs validating again.
 */
#include "AppView/Utils/QwenAneSettingsValidator.h"

#include "AppView/Utils/SettingsNumberText.h"

namespace {

// Both bounds are inclusive, and the label opens the message when the text is refused.
struct FractionRule {
    const char* label;
    double lower;
    double upper;
};

// The ANE shares cannot drop below 0.05, while the CPU shares may be 0. The upper bounds alone do
// not keep a pair below 1.0 (0.9 + 0.25 is 1.15, and 0.9 + 0.5 is 1.4), so pair() also checks the
// sum.
constexpr FractionRule kMlpAne{"MLP ANE fraction", 0.05, 0.9};
constexpr FractionRule kCpuMlp{"CPU MLP fraction", 0.0, 0.25};
constexpr FractionRule kGdnAne{"GDN ANE fraction", 0.05, 0.9};
constexpr FractionRule kCpuGdn{"CPU GDN fraction", 0.0, 0.5};
constexpr const char* kMlpTotal = "MLP ANE and CPU fractions must total less than 1.0.";
constexpr const char* kGdnTotal = "GDN ANE and CPU fractions must total less than 1.0.";

SettingValidation<double> fractionBy(const QString& text, const FractionRule& rule)
{
    return QwenAneSettingsValidator::fraction(text, QString::fromLatin1(rule.label), rule.lower, rule.upper);
}

// The first text by its rule, then the second, then their sum below 1.0.
SettingValidation<double> pair(const QString& first, const FractionRule& firstRule, const QString& second,
                               const FractionRule& secondRule, const char* totalMessage)
{
    // The first text belongs to the field being validated, so its own error takes precedence over
    // one in the partner field.
    const SettingValidation<double> a = fractionBy(first, firstRule);
    if (!a.ok())
        return a;
    // The sum needs both numbers, so an unreadable or out-of-range partner fails this field too,
    // with a message that carries the partner's label.
    const SettingValidation<double> b = fractionBy(second, secondRule);
    if (!b.ok())
        return b;
    // The limit is strict: 0.75 and 0.25 are each within their MLP bounds but total exactly 1.0
    // and are refused. On success only the first number is returned; the second served for the
    // check alone.
    if (a.value() + b.value() < 1.0)
        return a;
    return SamplingValidationError{QString::fromLatin1(totalMessage)};
}

// The returned check keeps the message pointer, not a copy of the text, so `message` must outlive
// it. The callers here pass string literals, which do.
QwenAneSettingsValidator::IntegerCheck atLeast(qint64 lower, const char* message)
{
    return [lower, message](qint64 value) -> std::optional<QString> {
        if (value < lower)
            return QString::fromLatin1(message);
        return std::nullopt;
    };
}

}

// The check runs only on a number that parsed, and its text becomes the error as it stands,
// without the label being added. `check` must hold a callable, since calling an empty
// std::function throws.
SettingValidation<qint64> QwenAneSettingsValidator::integer(const QString& text, const QString& label,
                                                            const IntegerCheck& check)
{
    const std::optional<qint64> value = SettingsNumberText::wholeNumber(SettingsNumberText::trimmedBlanks(text));
    if (!value)
        return SamplingValidationError{label + QStringLiteral(" must be an integer.")};
    if (const std::optional<QString> failure = check(*value))
        return SamplingValidationError{*failure};
    return *value;
}

SettingValidation<double> QwenAneSettingsValidator::fraction(const QString& text, const QString& label,
                                                             double lower, double upper)
{
    const std::optional<double> value = SettingsNumberText::finiteNumber(SettingsNumberText::trimmedBlanks(text));
    if (!value)
        return SamplingValidationError{label + QStringLiteral(" must be a number.")};
    // Both ends are accepted. NaN would pass these two comparisons, so the range check relies on
    // the parse above having refused it.
    if (*value < lower || *value > upper)
        return SamplingValidationError{label + QStringLiteral(" must be between ")
                                       + SettingsNumberText::shortestDecimal(lower) + QStringLiteral(" and ")
                                       + SettingsNumberText::shortestDecimal(upper) + QLatin1Char('.')};
    return *value;
}

SettingValidation<qint64> QwenAneSettingsValidator::promptBlock(const QString& text)
{
    return integer(text, QStringLiteral("ANE prompt block"), [](qint64 value) -> std::optional<QString> {
        // 1024 is itself 16 × 64, so the accepted values run 1024, 1088, 1152 and so on; 1100
        // leaves a remainder of 12 and is refused.
        if (value < 1024 || value % 64 != 0)
            return QStringLiteral("ANE prompt block must be a multiple of 64 and at least 1024.");
        return std::nullopt;
    });
}

SettingValidation<qint64> QwenAneSettingsValidator::tailPadding(const QString& text, const QString& sequenceLength)
{
    // The prompt block is the upper limit here, so it has to be valid first; if it is not, its own
    // error is returned and the padding text is not read.
    const SettingValidation<qint64> block = promptBlock(sequenceLength);
    if (!block.ok())
        return block;
    const qint64 bound = block.value();
    return integer(text, QStringLiteral("ANE tail padding threshold"), [bound](qint64 value) -> std::optional<QString> {
        // The limit is exclusive: with a block of 1024, values from 0 to 1023 pass and 1024 does
        // not.
        if (value < 0 || value >= bound)
            return QStringLiteral("ANE tail padding threshold must be zero or less than the prompt block.");
        return std::nullopt;
    });
}

SettingValidation<qint64> QwenAneSettingsValidator::mlpLayers(const QString& text)
{
    return integer(text, QStringLiteral("ANE MLP layer limit"), atLeast(1, "ANE MLP layer limit must be positive."));
}

SettingValidation<qint64> QwenAneSettingsValidator::gdnLayers(const QString& text)
{
    // Zero is accepted here, unlike for the MLP layer limit, which starts at 1.
    return integer(text, QStringLiteral("ANE GDN layer limit"),
                   atLeast(0, "ANE GDN layer limit must be zero or greater."));
}

SettingValidation<qint64> QwenAneSettingsValidator::cpuThreads(const QString& text)
{
    return integer(text, QStringLiteral("CPU worker count"), [](qint64 value) -> std::optional<QString> {
        if (value < 0 || value > 64)
            return QStringLiteral("CPU worker count must be between 0 and 64.");
        return std::nullopt;
    });
}

SettingValidation<double> QwenAneSettingsValidator::mlpFraction(const QString& text, const QString& cpuFraction)
{
    return pair(text, kMlpAne, cpuFraction, kCpuMlp, kMlpTotal);
}

SettingValidation<double> QwenAneSettingsValidator::cpuFraction(const QString& text, const QString& mlpFraction)
{
    // Same rules and total message as mlpFraction with the order swapped, so the CPU field gets
    // its own value and its own error first. An excessive total is reported on both fields.
    return pair(text, kCpuMlp, mlpFraction, kMlpAne, kMlpTotal);
}

SettingValidation<double> QwenAneSettingsValidator::gdnFraction(const QString& text, const QString& cpuFraction)
{
    return pair(text, kGdnAne, cpuFraction, kCpuGdn, kGdnTotal);
}

SettingValidation<double> QwenAneSettingsValidator::cpuGdnFraction(const QString& text, const QString& gdnFraction)
{
    return pair(text, kCpuGdn, gdnFraction, kGdnAne, kGdnTotal);
}
