// The one-line summary of a tuning run's recommended split.
#include "AppView/ViewModels/ModelSettings/ANERecommendationText.h"
#include "Net/RecordCoder.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct PercentCase {
    double fraction;
    qint64 percent;
};

TEST(ANERecommendationText, RoundsHalvesAwayFromZeroAndClampsWhatIsNotAFraction)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Halves go up: 0.125 is 12.5 percent and gives 13, while 0.994 is 99.4 and gives 99. Finite
    // values are clamped, so -0.3 gives 0 and 7.5 gives 100, but infinity counts as no number and
    // gives 0 rather than 100.
    const PercentCase cases[] = {
        {0.125, 13}, {0.875, 88}, {0.005, 1}, {0.53, 53}, {0.994, 99}, {1.0, 100},
        {nan, 0},    {inf, 0},    {-inf, 0},  {-0.3, 0},  {7.5, 100},  {1e300, 100},
    };
    for (const PercentCase& c : cases)
        EXPECT_EQ(ANERecommendationText::percent(c.fraction), c.percent) << c.fraction;
    // A fraction that is absent reads as 0 percent.
    EXPECT_EQ(ANERecommendationText::percent(std::nullopt), 0);
}

ANETuningRecommendationDTO recommendation(const char* json)
{
    return RecordCoder::decode<ANETuningRecommendationDTO>(QByteArray(json));
}

struct TextCase {
    const char* name;
    const char* json;
    const char* text;
};

// GoogleTest finds this overload through the namespace of TextCase, so it has to stay beside the
// type. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Summary : public ::testing::TestWithParam<TextCase> {};

TEST_P(Summary, ReadsAsOneLine)
{
    // toStdString() gives UTF-8, which the separators and the ≥ sign in the expected literals must
    // match byte for byte.
    EXPECT_EQ(ANERecommendationText::text(recommendation(GetParam().json)).toStdString(), GetParam().text);
}

// The cases also pin what happens to keys left out of the JSON. Without processing_tps the GPU and
// MLP summaries drop the speed, while the k2 one prints 0.0. The third CPU figure has no key in
// qwen_full and reads 0%. A tail padding of 0 leaves out the "Pad tails" part, and 384 shows it.
// Speeds keep one decimal, so 812.34 becomes 812.3.
INSTANTIATE_TEST_SUITE_P(
    ANETuner, Summary,
    ::testing::Values(
        TextCase{"gpu_only", R"({"enabled": false, "gdn_enabled": false, "sequence_length": 2048})", "Winner: GPU only"},
        TextCase{"gpu_only_speed", R"({"enabled": false, "gdn_enabled": false, "sequence_length": 2048,
                 "processing_tps": 812.34})", "Winner: GPU only \u00B7 812.3 prompt tok/s"},
        TextCase{"k2", R"({"backend": "k2", "enabled": true, "gdn_enabled": false, "sequence_length": 64,
                 "mlp_fraction": 0.5, "shared_fraction": 1.0})",
                 "Winner: ANE dense 50% \u00B7 shared expert 100% \u00B7 0.0 prompt tok/s"},
        TextCase{"qwen_minimal", R"({"enabled": true, "gdn_enabled": false, "sequence_length": 2048,
                 "mlp_fraction": 0.53, "tail_padding_min_tokens": 0})", "Winner: MLP ANE 53% \u00B7 GDN off"},
        TextCase{"qwen_full", R"({"enabled": true, "gdn_enabled": true, "gdn_fraction": 0.125, "sequence_length": 2048,
                 "mlp_fraction": 0.6, "fused_down": true, "cpu_enabled": true, "cpu_fraction": 0.135,
                 "cpu_down_fraction": 0.2, "tail_padding_min_tokens": 384, "processing_tps": 1500})",
                 "Winner: Fused MLP per ANE 60% \u00B7 GDN ANE 13% \u00B7 CPU 14%/20%/0% \u00B7 Pad tails \u2265384 "
                 "\u00B7 1500.0 prompt tok/s"}));

}
