/*
 * Checks the text the interface shows for counts, byte sizes and stepper numbers, and the order
 * and titles of a list of models. Most tests walk a table of inputs and expected strings, and each
 * failure prints the input, name or setting of its row. Models are built as JSON and decoded by
 * RecordCoder, so the ordering tests also depend on its key names. Two tests touch state outside
 * their own variables: one writes the stored number scale, the other changes the process locale
 * and has to put it back.
 */
#include "Net/RecordCoder.h"
#include "Support/TempHome.h"
#include "Theme/CountFormat.h"
#include "Theme/FormatBytes.h"
#include "Theme/ModelOrdering.h"
#include "Theme/NumberScale.h"
#include "Theme/StepperNumber.h"

#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <limits>

namespace {

struct CountCase {
    const char* locale;
    qint64 n;
    const char* compact;
    // Null where a row checks the compact form only.
    const char* exact;
};

class CountFormatTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountFormatTest, CompactAndExactForms)
{
    const CountCase& c = GetParam();
    const QLocale locale{QString::fromLatin1(c.locale)};
    // The expected text goes through fromUtf8 because the East Asian units are not Latin-1; locale
    // names are plain ASCII.
    EXPECT_EQ(CountFormat::compact(c.n, locale), QString::fromUtf8(c.compact)) << c.locale << " " << c.n;
    if (c.exact) {
        EXPECT_EQ(CountFormat::exact(c.n, locale), QString::fromUtf8(c.exact)) << c.locale << " " << c.n;
    }
}

// Exact ties round to the even digit: 1250 is 1.25K and gives 1.2K, while 1350 gives 1.4K.
// Rounding can also carry into the next unit: 999950 would be 1000.0K and becomes 1M, and 99999999
// would be 10000.0万 and becomes 1.0亿. A zero decimal is dropped with K, M and B but kept with the
// East Asian units. Digits use a comma for groups and a point for decimals even under de_DE and
// fr_FR.
INSTANTIATE_TEST_SUITE_P(Table, CountFormatTest, ::testing::Values(
    CountCase{"zh_CN", 12345, "1.2万", "12,345"},
    CountCase{"zh_TW", 12345, "1.2萬", "12,345"},
    CountCase{"ja_JP", 12345, "1.2万", "12,345"},
    CountCase{"ko_KR", 12345, "1.2만", "12,345"},
    CountCase{"zh_CN", 9999, "9,999", nullptr},
    CountCase{"ja_JP", 9999, "9,999", nullptr},
    CountCase{"ko_KR", 9999, "9,999", nullptr},
    CountCase{"zh_CN", 12345000, "1,234.5万", nullptr},
    CountCase{"zh_CN", 99999999, "1.0亿", nullptr},
    CountCase{"ja_JP", 123456789, "1.2億", nullptr},
    CountCase{"zh_CN", 1500000000000, "1.5万亿", nullptr},
    CountCase{"zh_TW", 1500000000000, "1.5兆", nullptr},
    CountCase{"zh_CN", -12345, "-1.2万", nullptr},
    CountCase{"en_US", 999, "999", "999"},
    CountCase{"en_US", 1000, "1K", nullptr},
    CountCase{"en_US", 1234, "1.2K", "1,234"},
    CountCase{"en_US", 12345, "12.3K", "12,345"},
    CountCase{"en_US", 1234567, "1.2M", nullptr},
    CountCase{"en_US", 2500000000, "2.5B", nullptr},
    CountCase{"en_US", -4321, "-4.3K", nullptr},
    CountCase{"en_US", 999950, "1M", nullptr},
    CountCase{"en_US", 1250, "1.2K", nullptr},
    CountCase{"en_US", 1350, "1.4K", nullptr},
    CountCase{"en_US", 1450, "1.4K", nullptr},
    CountCase{"zh_CN", 12500, "1.2万", nullptr},
    CountCase{"ja_JP", 13500, "1.4万", nullptr},
    CountCase{"de_DE", 1234, "1.2K", "1,234"},
    CountCase{"fr_FR", 1234567, "1.2M", "1,234,567"},
    CountCase{"C", 12345, "12.3K", "12,345"}));

TEST(CountFormat, MostNegativeCountFormatsWithoutEndingTheProgram)
{
    // The lowest qint64 has no positive counterpart, so taking its absolute value in the same type
    // would overflow. Only the sign is checked here, not the digits.
    const qint64 lowest = std::numeric_limits<qint64>::min();
    EXPECT_TRUE(CountFormat::compact(lowest, QLocale(QStringLiteral("en_US"))).startsWith(u'-'));
    EXPECT_TRUE(CountFormat::compact(lowest, QLocale(QStringLiteral("zh_CN"))).startsWith(u'-'));
}

TEST(CountFormat, UnitsFollowLanguageAndScript)
{
    EXPECT_FALSE(CountFormat::eastAsianUnits(QLocale(QStringLiteral("en_GB"))).has_value());
    // The script decides between 萬 and 万. Index 0 is the unit for ten thousand and index 2 the one
    // for a million million, which zh_CN writes as 万亿 in the table above.
    EXPECT_EQ(CountFormat::eastAsianUnits(QLocale(QStringLiteral("zh_Hant_HK")))->at(0), QStringLiteral("萬"));
    EXPECT_EQ(CountFormat::eastAsianUnits(QLocale(QStringLiteral("zh_SG")))->at(2), QStringLiteral("万亿"));
}

TEST(CountFormat, ScaledFollowsTheStoredPreference)
{
    TempHome home;
    const QLocale en(QStringLiteral("en_US"));
    const struct {
        // nullopt removes the key, while a null QString still writes it; both end in the compact
        // form. Only the exact spelling "exact", in lower case, turns full digits on.
        std::optional<QString> stored;
        const char* expected;
    } cases[] = {{QStringLiteral("exact"), "12,345"},
                 {QStringLiteral("Exact"), "12.3K"},
                 {QString(), "12.3K"},
                 {QStringLiteral("compact"), "12.3K"},
                 {std::nullopt, "12.3K"}};
    for (const auto& c : cases) {
        QSettings settings;
        // Each row must set or remove the key itself, since the value of the row before is still
        // stored.
        if (c.stored)
            settings.setValue(QStringLiteral("VORNNumberScale"), *c.stored);
        else
            settings.remove(QStringLiteral("VORNNumberScale"));
        settings.sync();
        EXPECT_EQ(CountFormat::scaled(12345, en), QString::fromLatin1(c.expected)) << c.stored.value_or("absent").toStdString();
    }
    // These raw values must stay equal to the strings stored above, or a saved choice would no
    // longer be recognised.
    EXPECT_EQ(numberScaleRawValue(NumberScale::exact), QStringLiteral("exact"));
    EXPECT_EQ(numberScaleRawValue(NumberScale::compact), QStringLiteral("compact"));
}

TEST(FormatBytes, Table)
{
    // From KB up, values below 10 get two decimals and larger ones get one; plain bytes get one.
    // The unit is picked before rounding, so 1048575 stays at 1024.0 KB instead of turning into
    // 1.00 MB. TB is the last unit, and negative sizes stay in bytes. 1152 is exactly 1.125 KB and
    // 11520 exactly 11.25 KB, so both are ties that go to the even digit.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {{0, "0.0 B"},
                 {512, "512.0 B"},
                 {1023, "1023.0 B"},
                 {1024, "1.00 KB"},
                 {1536, "1.50 KB"},
                 {10240, "10.0 KB"},
                 {1048575, "1024.0 KB"},
                 {1048576, "1.00 MB"},
                 {5368709120, "5.00 GB"},
                 {16106127360, "15.0 GB"},
                 {1649267441664, "1.50 TB"},
                 {2251799813685248, "2048.0 TB"},
                 {-5, "-5.0 B"},
                 {-4096, "-4096.0 B"},
                 {1152, "1.12 KB"},
                 {11520, "11.2 KB"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatBytes(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(FormatBytes, IgnoresTheProcessLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const char* previousC = setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string savedC = previousC ? previousC : "C";
    // Also under a C library locale with a decimal comma, where one is installed.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // EXPECT rather than ASSERT lets the test go on after a mismatch, so both locales are still
    // restored.
    EXPECT_EQ(formatBytes(1536), QStringLiteral("1.50 KB"));
    setlocale(LC_NUMERIC, savedC.c_str());
    QLocale::setDefault(previous);
}

// A model as the server lists it; only the fields the order reads vary.
ModelDTO model(const char* id, const char* ownName, std::optional<bool> favourite, std::optional<const char*> settingsName)
{
    // The optional keys are left out here and added below only when given, so a missing favourite
    // differs from one that is false.
    QJsonObject json{{"id", id}, {"loaded", false}, {"is_loading", false}, {"estimated_size", 0}};
    if (ownName)
        json.insert("display_name", ownName);
    if (favourite)
        json.insert("is_favorite", *favourite);
    // Three states: nullopt (written {} by the callers) leaves the settings out, nullptr gives an
    // empty settings object, and a string gives settings with that display name.
    if (settingsName)
        json.insert("settings", *settingsName ? QJsonObject{{"display_name", *settingsName}} : QJsonObject{});
    return RecordCoder::decode<ModelDTO>(QJsonValue(json));
}

// Ids tell apart models whose titles compare equal, so a swap of "Alpha" and "alpha" would show.
QStringList ids(const QList<ModelDTO>& models)
{
    QStringList result;
    for (const ModelDTO& m : models)
        result.append(m.id);
    return result;
}

TEST(ModelOrdering, FavouritesFirstThenTitleThenInputOrder)
{
    // In the first row a missing favourite ranks the same as false, and "Alpha" and "alpha" tie
    // because case is ignored, so A1 stays ahead of a2. In the second, m-id has no name anywhere
    // and sorts by its id, between Beta and Zeta.
    const struct {
        const char* name;
        QList<ModelDTO> input;
        QStringList expected;
    } cases[] = {
        {"favourites first, equal titles keep their order",
         {model("b", "beta", true, {}), model("A1", "Alpha", std::nullopt, {}), model("a2", "alpha", false, {}),
          model("g", "Gamma", true, {})},
         {"b", "g", "A1", "a2"}},
        {"settings display name before the id",
         {model("a-id", nullptr, {}, "Zeta"), model("m-id", nullptr, {}, nullptr), model("z-id", nullptr, {}, "Beta")},
         {"z-id", "m-id", "a-id"}},
        {"own display name before the settings one",
         {model("x", "B", {}, "A"), model("y", "A", {}, "Z")},
         {"y", "x"}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(sortModelsByName(c.input)), c.expected) << c.name;
}

TEST(ModelOrdering, TitleAndUnchangedInput)
{
    EXPECT_EQ(modelTitle(model("id-1", nullptr, {}, "From settings")), QStringLiteral("From settings"));
    EXPECT_EQ(modelTitle(model("id-1", nullptr, {}, nullptr)), QStringLiteral("id-1"));
    const QList<ModelDTO> input{model("b", nullptr, {}, {}), model("a", nullptr, {}, {})};
    const QList<ModelDTO> sorted = sortModelsByName(input);
    // The sort returns a new list; the caller's list keeps its order.
    EXPECT_EQ(ids(input), (QStringList{"b", "a"}));
    EXPECT_EQ(ids(sorted), (QStringList{"a", "b"}));
}

TEST(StepperNumber, ReadsOnlyWholeCLocaleNumbers)
{
    // Text that is not wholly a number reads as 0, so the result alone cannot tell "abc" from "0".
    // Surrounding blanks and group commas are refused, but exponents and hexadecimal are accepted.
    // The last row passes its length of 3 to keep the embedded NUL, and its literal is split so
    // that the 1 does not become part of the octal escape.
    const struct {
        QString text;
        double value;
    } cases[] = {{QStringLiteral(""), 0},
                 {QStringLiteral("abc"), 0},
                 {QStringLiteral(" 5"), 0},
                 {QStringLiteral("5 "), 0},
                 {QStringLiteral("\t5"), 0},
                 {QStringLiteral("1e3"), 1000},
                 {QStringLiteral("-2.5"), -2.5},
                 {QStringLiteral("+7"), 7},
                 {QStringLiteral("0x10"), 16},
                 {QStringLiteral("1,5"), 0},
                 {QStringLiteral("262,100"), 0},
                 {QStringLiteral("12GB"), 0},
                 {QString::fromUtf8("5\0" "1", 3), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StepperNumber::read(c.text), c.value) << c.text.toStdString();
    EXPECT_TRUE(std::isinf(StepperNumber::read(QStringLiteral("inf"))));
    // NaN is unequal even to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(StepperNumber::read(QStringLiteral("nan"))));
}

TEST(StepperNumber, StepsWithinRangeAndWritesPlainDecimals)
{
    using R = StepperNumber::Range;
    // The given step counts only together with a range: 3 with a step of 5 and no range goes to 4.
    // With a range the result is clamped, so 262100 + 64 = 262164 becomes 262144. Unreadable text
    // starts from 0: "abc" gives 0.005, which is raised to 0.05. "nan" ends on the lower bound.
    const struct {
        QString text;
        int direction;
        std::optional<R> range;
        std::optional<double> step;
        QString expected;
    } cases[] = {
        {QStringLiteral("abc"), 1, R{1, 10}, 1.0, QStringLiteral("1")},
        {QStringLiteral("0.5"), 1, R{0.05, 0.9}, 0.005, QStringLiteral("0.505")},
        {QStringLiteral("0.5"), -1, R{0.05, 0.9}, 0.005, QStringLiteral("0.495")},
        {QStringLiteral("262100"), 1, R{1, 262144}, 64.0, QStringLiteral("262144")},
        {QStringLiteral("262144"), 1, R{1, 262144}, 64.0, QStringLiteral("262144")},
        {QStringLiteral("1"), -1, R{1, 10}, 1.0, QStringLiteral("1")},
        {QStringLiteral("3"), 1, std::nullopt, std::nullopt, QStringLiteral("4")},
        {QStringLiteral("3"), 1, std::nullopt, 5.0, QStringLiteral("4")},
        {QStringLiteral("3"), 1, R{0, 100}, std::nullopt, QStringLiteral("4")},
        {QStringLiteral("1499999"), 1, std::nullopt, std::nullopt, QStringLiteral("1500000")},
        {QStringLiteral("0"), -1, std::nullopt, std::nullopt, QStringLiteral("-1")},
        {QStringLiteral("abc"), 1, R{0.05, 0.9}, 0.005, QStringLiteral("0.05")},
        {QStringLiteral("nan"), 1, R{2, 1000}, 1.0, QStringLiteral("2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepperNumber::stepText(c.text, c.direction, c.range, c.step), c.expected) << c.text.toStdString();
}

TEST(StepperNumber, WritesWithoutExponentGroupingOrTrailingZeros)
{
    // At most six decimals are written, then trailing zeros are cut: 0.1 + 0.2 is slightly above
    // 0.3 as a double but shows as 0.3. A tiny negative that rounds to zero loses its minus sign.
    // 1e20 is beyond the 64-bit integer range, so whole values cannot simply be written through a
    // qint64.
    const struct {
        double value;
        const char* text;
    } cases[] = {{3, "3"}, {0.505, "0.505"}, {0.1 + 0.2, "0.3"}, {1.5e6, "1500000"}, {-0.25, "-0.25"},
                 {1e-9, "0"}, {-1e-9, "0"}, {123456.1234567, "123456.123457"}, {1e20, "100000000000000000000"}};
    for (const auto& c : cases)
        EXPECT_EQ(StepperNumber::write(c.value), QString::fromLatin1(c.text)) << c.value;
}

}
