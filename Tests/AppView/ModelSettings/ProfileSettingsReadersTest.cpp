/*
 * Pins down how loosely typed profile settings turn into numbers, flags and short display texts.
 * One table runs each value through the four readers at once, so a row shows both what a value
 * gives and which readers must refuse it. A second table passes a settings map to a label function
 * held in the row and compares the finished text. Two plain tests cover entry counts and shortened
 * token counts. The tests share no state, so they can run in any order.
 */
#include "AppView/Utils/ProfileSettingsReaders.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProfileSettingsReaders;

namespace {

using Value = std::optional<AnyCodable>;

// An empty asDouble, asInt or asBool means the reader must refuse the value. That differs from 0
// or false, which are real results: the "zero" row expects 0.0 and 0, while "null" expects nothing
// from any typed reader.
struct ReaderCase {
    const char* name;
    Value value;
    bool empty;
    std::optional<double> asDouble;
    std::optional<qint64> asInt;
    std::optional<bool> asBool;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ReaderCase. Without it a failing row would be reported as raw bytes instead of its name.
void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class Readers : public testing::TestWithParam<ReaderCase> {};

TEST_P(Readers, ReadEachKindLeniently)
{
    const ReaderCase& c = GetParam();
    // EXPECT rather than ASSERT lets all four readers report on the same value, even after one of
    // them fails.
    EXPECT_EQ(isEmptyValue(c.value), c.empty);
    EXPECT_EQ(doubleOf(c.value), c.asDouble);
    EXPECT_EQ(intOf(c.value), c.asInt);
    EXPECT_EQ(boolOf(c.value), c.asBool);
}

// Integers come from reals by cutting towards zero: 40.9 gives 40, -1.5 gives -1 and -0.9 gives 0.
// A qint64 ends near 9.22e18, so 9.2e18 still converts while 9.3e18 reads only as a double. Text
// is not parsed, so "40" and "true" give no number or flag, and 1 is not a bool. Two spaces do not
// count as empty. Row names become test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, Readers,
    testing::Values(ReaderCase{"absent", std::nullopt, true, {}, {}, {}},
                    ReaderCase{"null", AnyCodable(nullptr), true, {}, {}, {}},
                    ReaderCase{"true", AnyCodable(true), false, {}, {}, true},
                    ReaderCase{"false", AnyCodable(false), false, {}, {}, false},
                    ReaderCase{"integer_40", AnyCodable(40), false, 40.0, 40, {}},
                    ReaderCase{"zero", AnyCodable(0), false, 0.0, 0, {}},
                    ReaderCase{"one_is_no_bool", AnyCodable(1), false, 1.0, 1, {}},
                    ReaderCase{"real_40_9", AnyCodable(40.9), false, 40.9, 40, {}},
                    ReaderCase{"real_minus_1_5", AnyCodable(-1.5), false, -1.5, -1, {}},
                    ReaderCase{"real_minus_0_9", AnyCodable(-0.9), false, -0.9, 0, {}},
                    ReaderCase{"real_9_2e18", AnyCodable(9.2e18), false, 9.2e18, qint64(9.2e18), {}},
                    ReaderCase{"real_9_3e18", AnyCodable(9.3e18), false, 9.3e18, {}, {}},
                    ReaderCase{"real_1e30", AnyCodable(1e30), false, 1e30, {}, {}},
                    ReaderCase{"real_minus_1e30", AnyCodable(-1e30), false, -1e30, {}, {}},
                    ReaderCase{"empty_text", AnyCodable(""), true, {}, {}, {}},
                    ReaderCase{"spaces", AnyCodable("  "), false, {}, {}, {}},
                    ReaderCase{"number_as_text", AnyCodable("40"), false, {}, {}, {}},
                    ReaderCase{"bool_as_text", AnyCodable("true"), false, {}, {}, {}},
                    ReaderCase{"empty_list", AnyCodable(AnyCodable::Array{}), true, {}, {}, {}},
                    ReaderCase{"list", AnyCodable(AnyCodable::Array{AnyCodable(1)}), false, {}, {}, {}},
                    ReaderCase{"empty_map", AnyCodable(AnyCodable::Map{}), true, {}, {}, {}},
                    ReaderCase{"map", AnyCodable(AnyCodable::Map{{"a", AnyCodable(1)}}), false, {}, {}, {}}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(ProfileSettingsReaders, CountsTheEntriesOfNonEmptyMapsAndLists)
{
    const AnyCodable::Map kwargs{{"enable_thinking", AnyCodable(false)}, {"x", AnyCodable("")}};
    // The count covers entries, not their contents: a false and an empty text still make 2. An
    // empty map or list gives no count at all instead of 0, just like plain text or an absent
    // value.
    EXPECT_EQ(nonEmptyKwargCount(AnyCodable(kwargs)), 2);
    EXPECT_EQ(nonEmptyKwargCount(AnyCodable(AnyCodable::Array{AnyCodable("a"), AnyCodable("b")})), 2);
    EXPECT_EQ(nonEmptyKwargCount(AnyCodable(AnyCodable::Map{})), std::nullopt);
    EXPECT_EQ(nonEmptyKwargCount(AnyCodable(AnyCodable::Array{})), std::nullopt);
    EXPECT_EQ(nonEmptyKwargCount(AnyCodable("text")), std::nullopt);
    EXPECT_EQ(nonEmptyKwargCount(std::nullopt), std::nullopt);
}

TEST(ProfileSettingsReaders, WritesTokenCountsShort)
{
    // Thousands round to a whole number, with halves going to the even neighbour: 1500 gives 2K,
    // and 2500 gives 2K too. The unit is picked before rounding, so 999999 stays in thousands and
    // reads 1000K. Exact millions have no decimals, others have one: 1048576 reads 1.0M, not 1M.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},          {999, "999"},         {1000, "1K"},         {1500, "2K"},
        {2500, "2K"},      {8192, "8K"},         {32768, "33K"},       {131072, "131K"},
        {999999, "1000K"}, {1000000, "1M"},      {1048576, "1.0M"},    {1500000, "1.5M"},
    };
    for (const auto& [tokens, text] : cases)
        EXPECT_EQ(fmtCtx(tokens), QString::fromUtf8(text)) << tokens;
}

struct LabelCase {
    const char* name;
    AnyCodable::Map settings;
    bool on;
    // A plain function pointer lets one test body drive several label functions. A function with
    // another signature needs a small adapter before it can go in a row.
    QString (*label)(const AnyCodable::Map&, bool);
    const char* expected;
};

void PrintTo(const LabelCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChipLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(ChipLabels, ReadTheirDetails)
{
    const LabelCase& c = GetParam();
    // The expected texts hold characters outside ASCII, such as the middle dot and ≥, so they are
    // decoded as UTF-8 before the comparison.
    EXPECT_EQ(c.label(c.settings, c.on), QString::fromUtf8(c.expected));
}

// Adapts dflashQuantLabel, which takes no on/off flag, to the pointer type in LabelCase. The flag
// is dropped, so the value of "on" has no effect in the rows that use it.
QString quantLabel(const AnyCodable::Map& settings, bool)
{
    return dflashQuantLabel(settings);
}

// A label that is off shows its bare name, whatever details are set. When on, unusable parts are
// left out: a skip of 0 or bits of 1e30 disappear, while 3.5 bits stay as written. A threshold of
// 0 is still shown. The scheme is matched by exact case, so "AFFINE4" falls back to TurboQuant. A
// kept share of 0.3 becomes 30%, and a drafter name is trimmed before use.
INSTANTIATE_TEST_SUITE_P(
    Labels, ChipLabels,
    testing::Values(
        LabelCase{"turboquant_off_ignores_bits", {{"turboquant_kv_bits", AnyCodable(4)}}, false, turboquantLabel, "TurboQuant KV"},
        LabelCase{"turboquant_parts",
                  {{"turboquant_kv_bits", AnyCodable(4)}, {"turboquant_skip_last", AnyCodable(2)}},
                  true, turboquantLabel, "TurboQuant KV · 4bit / skip 2"},
        LabelCase{"turboquant_fractional_bits",
                  {{"turboquant_kv_bits", AnyCodable(3.5)}, {"turboquant_skip_last", AnyCodable(2)}},
                  true, turboquantLabel, "TurboQuant KV · 3.5bit / skip 2"},
        LabelCase{"affine4_no_skip",
                  {{"turboquant_kv_scheme", AnyCodable("affine4")}, {"turboquant_kv_bits", AnyCodable(4)},
                   {"turboquant_skip_last", AnyCodable(0)}},
                  true, turboquantLabel, "Affine4 KV · 4bit"},
        LabelCase{"affine8", {{"turboquant_kv_scheme", AnyCodable("affine8")}, {"turboquant_kv_bits", AnyCodable(8)}},
                  true, turboquantLabel, "Affine8 KV · 8bit"},
        LabelCase{"scheme_in_capitals",
                  {{"turboquant_kv_scheme", AnyCodable("AFFINE4")}, {"turboquant_kv_bits", AnyCodable(4)}},
                  true, turboquantLabel, "TurboQuant KV · 4bit"},
        LabelCase{"turboquant_no_parts", {}, true, turboquantLabel, "TurboQuant KV"},
        LabelCase{"turboquant_huge_whole_bits", {{"turboquant_kv_bits", AnyCodable(1e30)}}, true, turboquantLabel,
                  "TurboQuant KV"},
        LabelCase{"dflash_drafter", {{"dflash_draft_model", AnyCodable("  org/draft ")}}, true, dflashLabel,
                  "DFlash · org/draft"},
        LabelCase{"dflash_blank_drafter", {{"dflash_draft_model", AnyCodable("   ")}}, true, dflashLabel, "DFlash"},
        LabelCase{"dflash_off_with_drafter", {{"dflash_draft_model", AnyCodable("org/draft")}}, false, dflashLabel,
                  "DFlash"},
        LabelCase{"dflash_quant_defaults", {}, true, quantLabel, "Drafter quant · W4 G64"},
        LabelCase{"dflash_quant_set",
                  {{"dflash_draft_quant_weight_bits", AnyCodable(8)}, {"dflash_draft_quant_group_size", AnyCodable(32.0)}},
                  true, quantLabel, "Drafter quant · W8 G32"},
        LabelCase{"specprefill_parts",
                  {{"specprefill_keep_pct", AnyCodable(0.3)}, {"specprefill_threshold", AnyCodable(8192)}},
                  true, specprefillLabel, "SpecPrefill · 30% / ≥8K tk"},
        LabelCase{"specprefill_no_parts", {}, true, specprefillLabel, "SpecPrefill"},
        LabelCase{"specprefill_zero_threshold", {{"specprefill_threshold", AnyCodable(0)}}, true, specprefillLabel,
                  "SpecPrefill · ≥0 tk"},
        LabelCase{"specprefill_off", {{"specprefill_keep_pct", AnyCodable(0.3)}}, false, specprefillLabel, "SpecPrefill"}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

}
