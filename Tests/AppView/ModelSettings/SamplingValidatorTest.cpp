/*
 * Feeds typed text to the sampling setting validators and checks what comes back: the error
 * message, the number read, or nothing. A table drives one parameterized test that sees just a
 * string going in and an optional message coming out, and small lambdas bring the differing
 * validators to that shape. A plain test at the end looks at the parsed values, which the table
 * cannot show.
 */
#include "AppView/Utils/SamplingValidator.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The check is a std::function so that lambdas of different types fit in one table.
struct ValidatorCase {
    const char* name;
    std::function<std::optional<QString>(const QString&)> check;
    const char* text;
    const char* message;  // nullptr: passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValidatorCase. A failure then shows the case's name.
void PrintTo(const ValidatorCase& c, std::ostream* out)
{
    *out << c.name;
}

class Sampling : public testing::TestWithParam<ValidatorCase> {};

TEST_P(Sampling, ReadsTheTextAndChecksItsRange)
{
    const ValidatorCase& c = GetParam();
    const std::optional<QString> message = c.check(QString::fromUtf8(c.text));
    // A null message becomes nullopt, so a passing case fails if the validator reports anything at
    // all.
    EXPECT_EQ(message, c.message ? std::optional(QString::fromUtf8(c.message)) : std::nullopt);
}

const auto temperature = [](const QString& text) { return SamplingValidator::failureOf(SamplingValidator::temperature(text)); };
const auto topP = [](const QString& text) { return SamplingValidator::failureOf(SamplingValidator::topP(text)); };
const auto topK = [](const QString& text) { return SamplingValidator::failureOf(SamplingValidator::topK(text)); };
const auto minP = [](const QString& text) { return SamplingValidator::failureOf(SamplingValidator::minP(text)); };
// penalty() takes the setting's name and starts its message with it: "2.0001" here gives
// "Repetition Penalty must be in [-2, 2]."
const auto repetition = [](const QString& text) {
    return SamplingValidator::failureOf(SamplingValidator::penalty(text, QStringLiteral("Repetition Penalty")));
};

// Note the expected split: "nan" counts as a number and fails the range, while "inf" is no number.
// 9223372036854775808 is 2^63, one above the largest signed 64-bit integer, so it is refused as an
// integer and not for its range. The case names become test names, so they must be unique and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Validators, Sampling,
    testing::Values(
        ValidatorCase{"temperature_spaced", temperature, " 0.7\t", nullptr},
        ValidatorCase{"temperature_blank", temperature, "   ", nullptr},
        ValidatorCase{"temperature_comma", temperature, "0,7", "Temperature must be a number."},
        ValidatorCase{"temperature_line_break", temperature, "\n0.7", "Temperature must be a number."},
        ValidatorCase{"temperature_nan", temperature, "nan", "Temperature must be ≥ 0."},
        ValidatorCase{"temperature_infinite", temperature, "inf", "Temperature must be a number."},
        ValidatorCase{"temperature_exponent", temperature, "7e-1", nullptr},
        ValidatorCase{"top_p_zero", topP, "0", "Top P must be in (0, 1]."},
        ValidatorCase{"top_p_one", topP, "1", nullptr},
        ValidatorCase{"top_p_exponent", topP, "1e-1", nullptr},
        ValidatorCase{"top_p_nan", topP, "NaN", "Top P must be in (0, 1]."},
        ValidatorCase{"top_p_word", topP, "high", "Top P must be a number."},
        ValidatorCase{"min_p_bounds", minP, "1", nullptr},
        ValidatorCase{"min_p_below", minP, "-0.01", "Min P must be in [0, 1]."},
        ValidatorCase{"min_p_nan", minP, "nan", "Min P must be in [0, 1]."},
        ValidatorCase{"penalty_edge", repetition, "-2", nullptr},
        ValidatorCase{"penalty_over", repetition, "2.0001", "Repetition Penalty must be in [-2, 2]."},
        ValidatorCase{"penalty_nan", repetition, "nan", "Repetition Penalty must be in [-2, 2]."},
        ValidatorCase{"penalty_word", repetition, "x", "Repetition Penalty must be a number."},
        ValidatorCase{"top_k_signed", topK, "+5", nullptr},
        ValidatorCase{"top_k_negative_zero", topK, "-0", nullptr},
        ValidatorCase{"top_k_fraction", topK, "5.0", "Top K must be an integer."},
        ValidatorCase{"top_k_negative", topK, "-1", "Top K must be 0 or a positive integer."},
        ValidatorCase{"top_k_too_large", topK, "9223372036854775808", "Top K must be an integer."}),
    [](const testing::TestParamInfo<ValidatorCase>& info) { return std::string(info.param.name); });

TEST(SamplingValidator, GivesTheValueReadOrNoneForAnEmptyText)
{
    EXPECT_EQ(SamplingValidator::temperature(QStringLiteral(" 0.7 ")).value(), 0.7);
    EXPECT_EQ(SamplingValidator::topK(QStringLiteral("+5")).value(), 5);
    EXPECT_EQ(SamplingValidator::topP(QStringLiteral("1e-1")).value(), 0.1);
    // Blank text is accepted but yields no value, which callers must tell apart from a refusal,
    // where ok() is false.
    const SamplingValidator::Sampling blank = SamplingValidator::minP(QStringLiteral("  "));
    ASSERT_TRUE(blank.ok());
    EXPECT_EQ(blank.value(), std::nullopt);
    const SamplingValidator::Sampling refused = SamplingValidator::penalty(QStringLiteral("3"), QStringLiteral("Presence Penalty"));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), QStringLiteral("Presence Penalty must be in [-2, 2]."));
}

}
