// The keyword codec, the number texts and the validators of the settings screen.
#include "AppView/Utils/ChatTemplateKwargsCodec.h"
#include "AppView/Utils/QwenAneSettingsValidator.h"
#include "AppView/Utils/SettingsNumberText.h"
#include "ModelSettingsTestSupport.h"
#include "Net/RecordCoder.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

using Kind = ChatTemplateKwargEntryKind;

// Fields not set here keep their defaults; a test that needs a custom reasoning effort sets those
// members itself afterwards.
ChatTemplateKwargEntry entry(Kind kind, QString key, QString value, bool force = false)
{
    ChatTemplateKwargEntry row;
    row.kind = kind;
    row.customKey = std::move(key);
    row.value = std::move(value);
    row.force = force;
    return row;
}

// The canonical text makes the kind visible: 5 is an integer, 5.0 a real and "5" in quotes a
// string, so one text comparison checks both value and type.
QString literal(const QString& text)
{
    return canonical(ChatTemplateKwargsCodec::coerceLiteral(text));
}

// Text that reads as neither a number nor a boolean stays a string with its blanks kept, as " word
// " shows, while " true " is still read as a boolean. Case matters: "True" is a string. A line
// break is not skipped like a blank, so "\n5" stays text. Twenty nines do not fit a 64-bit integer
// and become the real 1e+20. "nan" and "inf" stay strings.
TEST(ChatTemplateKwargsCodec, TypedLiteralsKeepTheirKind)
{
    const QList<std::pair<QString, QString>> cases{
        {"5", "5"}, {"5.0", "5.0"}, {"1e3", "1000.0"}, {"+7", "7"}, {"007", "7"}, {" true ", "true"},
        {"false", "false"}, {"True", "\"True\""}, {"nan", "\"nan\""}, {"inf", "\"inf\""}, {"", "\"\""},
        {"  ", "\"  \""}, {"\n5", "\"\n5\""}, {"99999999999999999999", "1e+20"}, {" word ", "\" word \""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(literal(text), expected) << text.toStdString();
}

// Whole reals lose their point, so 3.0 shows as "3", but 1e15 is shown as "1000000000000000.0".
// Null, arrays and maps have no text form and give an empty string, which is why an untouched row
// must not be encoded from its shown text.
TEST(ChatTemplateKwargsCodec, StoredValuesShowAsText)
{
    const QList<std::pair<AnyCodable, QString>> cases{
        {AnyCodable("low"), "low"}, {AnyCodable(true), "true"}, {AnyCodable(-4), "-4"}, {AnyCodable(3.0), "3"},
        {AnyCodable(-3.0), "-3"}, {AnyCodable(2.5), "2.5"}, {AnyCodable(1e15), "1000000000000000.0"},
        {AnyCodable(nullptr), ""}, {AnyCodable(AnyCodable::Array{1, 2}), ""}, {AnyCodable(AnyCodable::Map{}), ""},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ChatTemplateKwargsCodec::stringify(value), expected) << canonical(value).toStdString();
}

// The "yes" typed for enable_thinking encodes as false. Both depth rows share one key once
// trimmed, so 6.5 replaces 5. The row with the blank key is skipped together with its force mark,
// and the effort row is skipped because its custom text is blank, even though its value still says
// "low".
TEST(ChatTemplateKwargsCodec, EncodeTrimsKeysSkipsBlanksAndLetsTheLastRowWin)
{
    ChatTemplateKwargEntry effort = entry(Kind::reasoningEffort, "", "low");
    effort.usesCustomReasoningEffort = true;
    effort.reasoningEffortCustomValue = "  ";
    const QList<ChatTemplateKwargEntry> rows{
        entry(Kind::enableThinking, "", "yes"),
        entry(Kind::custom, "  depth ", "5", true),
        entry(Kind::custom, " ", "ignored", true),
        effort,
        entry(Kind::custom, "depth", "6.5", true),
    };
    const ChatTemplateKwargsCodec::Encoded encoded = ChatTemplateKwargsCodec::encode(rows);
    ASSERT_TRUE(encoded.kwargs);
    EXPECT_EQ(canonical(*encoded.kwargs), "{depth:6.5,enable_thinking:false}");
    // Forced keys are gathered per row and not made unique, so the two depth rows give two
    // entries.
    EXPECT_EQ(encoded.forced, QStringList({"depth", "depth"}));
    // Without rows both results are absent, not an empty map and an empty list.
    EXPECT_FALSE(ChatTemplateKwargsCodec::encode({}).kwargs);
    EXPECT_FALSE(ChatTemplateKwargsCodec::encode({}).forced);
}

// The two known keys come first, then the custom ones by name: "a" precedes "b" although the JSON
// has them the other way round.
TEST(ChatTemplateKwargsCodec, DecodeOrdersRowsAndMarksForcedKeys)
{
    const auto kwargs = RecordCoder::decode<AnyCodable::Map>(
        QByteArray(R"({"b": 1, "enable_thinking": true, "a": "x", "reasoning_effort": "turbo"})"));
    const QList<ChatTemplateKwargEntry> rows =
        ChatTemplateKwargsCodec::decode(kwargs, QStringList{"a", "reasoning_effort", "gone"});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].kind, Kind::enableThinking);
    EXPECT_EQ(rows[0].value, "true");
    EXPECT_EQ(rows[1].kind, Kind::reasoningEffort);
    // "turbo" is not one of the preset efforts, so the picker value falls back to "low" and the
    // real text is kept in the custom field with its flag set. Reading the value alone would give
    // the wrong effort.
    EXPECT_EQ(rows[1].value, "low");
    EXPECT_TRUE(rows[1].usesCustomReasoningEffort);
    EXPECT_EQ(rows[1].reasoningEffortCustomValue, "turbo");
    EXPECT_TRUE(rows[1].force);
    EXPECT_EQ(rows[2].customKey, "a");
    EXPECT_TRUE(rows[2].force);
    EXPECT_EQ(rows[3].customKey, "b");
    EXPECT_FALSE(rows[3].force);
    // Rows need distinct ids, since keys can be edited and may be equal for a while.
    EXPECT_NE(rows[2].id, rows[3].id);
    // A forced list alone creates no rows. Forced keys that have no value, such as "gone", are
    // reported by forcedWithoutValue() instead, so they are not lost when the rows are shown.
    EXPECT_TRUE(ChatTemplateKwargsCodec::decode(std::nullopt, QStringList{"a"}).isEmpty());
    EXPECT_EQ(ChatTemplateKwargsCodec::forcedWithoutValue(kwargs, QStringList{"a", "gone"}), QStringList{"gone"});
}

TEST(ChatTemplateKwargsCodec, UntouchedRowsWriteBackWhatWasStored)
{
    // Nested values, a number stored as text and a real stored whole would all
    // change if the shown text were coerced again.
    const QByteArray stored =
        R"({"enable_thinking": "true", "nested": {"k": [1, 2]}, "count": "42", "scale": 3.5, "list": [1], "none": null})";
    const auto kwargs = RecordCoder::decode<AnyCodable::Map>(stored);
    QList<ChatTemplateKwargEntry> rows = ChatTemplateKwargsCodec::decode(kwargs, std::nullopt);
    // Each row carries its stored value along and encodes that as long as the text is unchanged.
    // Otherwise the string "true" would turn into a boolean, and the nested map, the list and the
    // null, which show as empty text, would be wiped.
    EXPECT_EQ(canonical(*ChatTemplateKwargsCodec::encode(rows).kwargs), canonical(kwargs));

    for (ChatTemplateKwargEntry& row : rows) {
        if (row.customKey == QLatin1String("count"))
            row.value = "43";
    }
    // Only the edited row is coerced: "42" was stored as text, but the typed 43 is written as a
    // number. The other rows must still come out exactly as stored.
    EXPECT_EQ(canonical(*ChatTemplateKwargsCodec::encode(rows).kwargs),
              R"({count:43,enable_thinking:"true",list:[1],nested:{k:[1,2]},none:null,scale:3.5})");
}

// The three formats differ at the edges. Percentages are rounded to six decimals without trailing
// zeros, so 0.1234567 gives 0.123457 and 0.0000001 gives 0. Bits may use an exponent, as 1e+20
// does. The shortest decimal keeps ".0" on a whole number and writes 0.00001 as 1e-05.
TEST(SettingsNumberText, FormatsAsTheFieldsShowThem)
{
    using namespace SettingsNumberText;
    EXPECT_EQ(formatPct(0.135), "0.135");
    EXPECT_EQ(formatPct(25.0), "25");
    EXPECT_EQ(formatPct(0.1234567), "0.123457");
    EXPECT_EQ(formatPct(0.0000001), "0");
    EXPECT_EQ(formatPct(0.0), "0");
    EXPECT_EQ(formatBits(8.0), "8");
    EXPECT_EQ(formatBits(3.5), "3.5");
    EXPECT_EQ(formatBits(1e20), "1e+20");
    EXPECT_EQ(shortestDecimal(1), "1.0");
    EXPECT_EQ(shortestDecimal(0.7), "0.7");
    EXPECT_EQ(shortestDecimal(0.00001), "1e-05");
    EXPECT_EQ(shortestDecimal(0.53), "0.53");
}

TEST(SettingsNumberText, ReadsOnlyWholeFiniteNumbersWhateverTheLocale)
{
    using namespace SettingsNumberText;
    // The application sets the process locale; the settings always read C notation.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // German notation has a decimal comma, so a parser that followed the process locale would fail
    // on "0.7" and accept "0,7". If the system lacks this locale the call changes nothing and the
    // checks below still hold.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(finiteNumber("0.7"), 0.7);
    EXPECT_EQ(finiteNumber("1e-3"), 1e-3);
    EXPECT_FALSE(finiteNumber("0,7"));
    EXPECT_FALSE(finiteNumber(" 0.7"));
    EXPECT_FALSE(finiteNumber("0.7 "));
    EXPECT_FALSE(finiteNumber("inf"));
    EXPECT_FALSE(finiteNumber("NaN"));
    // Overflows a double to infinity, which is refused just like a typed "inf".
    EXPECT_FALSE(finiteNumber("1e999"));
    EXPECT_FALSE(finiteNumber(""));
    // The locale belongs to the whole process, so it is put back for later tests. EXPECT does not
    // stop the test, so this runs even after a failed check.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(wholeNumber("+512"), 512);
    EXPECT_FALSE(wholeNumber("4096.0"));
    EXPECT_FALSE(wholeNumber(" 1"));
    // One more than the largest 64-bit signed integer: the reader refuses it and does not wrap or
    // clamp.
    EXPECT_FALSE(wholeNumber("9223372036854775808"));
    // Only spaces and tabs are trimmed, and the newline stays. The number readers trim nothing, so
    // blanks have to be removed before they are called.
    EXPECT_EQ(trimmedBlanks(" \t7\t "), "7");
    EXPECT_EQ(trimmedBlanks("7\n"), "7\n");
}

struct ValidatorCase {
    const char* name;
    SettingValidation<double> result;
    const char* message;  // empty: passes
};

TEST(QwenAneSettingsValidator, RulesAndMessages)
{
    using namespace QwenAneSettingsValidator;
    // The integer validators return qint64 and the fraction ones double. This brings them to one
    // type so that a single table holds both; a failure carries its message over.
    auto asReal = [](const SettingValidation<qint64>& r) {
        return r.ok() ? SettingValidation<double>(double(r.value())) : SettingValidation<double>({r.message()});
    };
    // The order of the rules decides which message appears. 1000 is no multiple of 64, while 960
    // is 15 times 64 but below 1024. A tail of 0 with block 1000 reports the block, since the tail
    // is measured against it. 0.8 and 0.2 are each in range but add up to 1.0, which is refused;
    // 0.75 and 0.2 make 0.95 and pass.
    const QList<ValidatorCase> cases{
        {"block 2048", asReal(promptBlock("2048")), ""},
        {"block 1088", asReal(promptBlock(" 1088 ")), ""},
        {"block 1000", asReal(promptBlock("1000")), "ANE prompt block must be a multiple of 64 and at least 1024."},
        {"block 960", asReal(promptBlock("960")), "ANE prompt block must be a multiple of 64 and at least 1024."},
        {"block empty", asReal(promptBlock("")), "ANE prompt block must be an integer."},
        {"block 2048.0", asReal(promptBlock("2048.0")), "ANE prompt block must be an integer."},
        {"tail 2047", asReal(tailPadding("2047", "2048")), ""},
        {"tail 2048", asReal(tailPadding("2048", "2048")),
         "ANE tail padding threshold must be zero or less than the prompt block."},
        {"tail bad block", asReal(tailPadding("0", "1000")),
         "ANE prompt block must be a multiple of 64 and at least 1024."},
        {"mlp layers 0", asReal(mlpLayers("0")), "ANE MLP layer limit must be positive."},
        {"gdn layers 0", asReal(gdnLayers("0")), ""},
        {"gdn layers -1", asReal(gdnLayers("-1")), "ANE GDN layer limit must be zero or greater."},
        {"threads 65", asReal(cpuThreads("65")), "CPU worker count must be between 0 and 64."},
        {"mlp 0.05", mlpFraction("0.05", "0"), ""},
        {"mlp 0.04", mlpFraction("0.04", "0"), "MLP ANE fraction must be between 0.05 and 0.9."},
        {"mlp inf", mlpFraction("inf", "0"), "MLP ANE fraction must be a number."},
        {"cpu empty", mlpFraction("0.5", ""), "CPU MLP fraction must be a number."},
        {"cpu 0.3", mlpFraction("0.5", "0.3"), "CPU MLP fraction must be between 0.0 and 0.25."},
        {"sum 1.0", mlpFraction("0.8", "0.2"), "MLP ANE and CPU fractions must total less than 1.0."},
        {"sum 0.95", mlpFraction("0.75", "0.2"), ""},
        {"cpu first", cpuFraction("x", "y"), "CPU MLP fraction must be a number."},
        {"gdn sum", gdnFraction("0.6", "0.5"), "GDN ANE and CPU fractions must total less than 1.0."},
        {"gdn ok", gdnFraction("0.5", "0.49"), ""},
        {"cpu gdn range", cpuGdnFraction("0.6", "0.3"), "CPU GDN fraction must be between 0.0 and 0.5."},
        {"down", fraction("0.6", "CPU MLP down fraction", 0, 0.5), "CPU MLP down fraction must be between 0.0 and 0.5."},
    };
    // The message is read only on failure, and an empty expected message stands for success, so
    // the first check compares the two directly.
    for (const ValidatorCase& c : cases) {
        EXPECT_EQ(c.result.ok(), QString::fromUtf8(c.message).isEmpty()) << c.name;
        if (!c.result.ok()) {
            EXPECT_EQ(c.result.message(), QString::fromUtf8(c.message)) << c.name;
        }
    }
}

TEST(ModelSettingsOptions, ListsAndFractionPickers)
{
    EXPECT_EQ(ModelSettingsScreenVM::modelTypeOptions().size(), 9);
    EXPECT_EQ(ModelSettingsScreenVM::mtpDepthOptions().size(), 7);
    EXPECT_EQ(ModelSettingsScreenVM::mtpDepthOptions()[1], (SettingsOption{"3", "3 tokens"}));
    EXPECT_EQ(ModelSettingsScreenVM::dflashDraftQuantGroupSizeOptions()[3], (SettingsOption{"128", "128"}));
    // The percent labels depend on the default locale; the C locale guarantees the point in
    // "53.5%".
    QLocale::setDefault(QLocale::c());
    // The current value "1" equals the listed 1.0 and adds no second entry. 0.535 is not listed,
    // so it is put in front to keep the picker able to show it. Text that is not a number, like
    // "x", adds nothing.
    EXPECT_EQ(ModelSettingsScreenVM::aneFractionOptions("1", {0.5, 1.0}),
              (QList<SettingsOption>{{"0.5", "50%"}, {"1", "100%"}}));
    EXPECT_EQ(ModelSettingsScreenVM::aneFractionOptions("0.535", {0.5, 0.6}),
              (QList<SettingsOption>{{"0.535", "53.5%"}, {"0.5", "50%"}, {"0.6", "60%"}}));
    EXPECT_EQ(ModelSettingsScreenVM::aneFractionOptions("x", {0.5}), (QList<SettingsOption>{{"0.5", "50%"}}));
    EXPECT_TRUE(ModelSettingsScreenVM::aneFractionOptions("", {}).isEmpty());
    EXPECT_EQ(ModelSettingsScreenVM::aneFractionOptions("0.7", {}), (QList<SettingsOption>{{"0.7", "70%"}}));
}

// "mtp" has to stand as a word of its own, in either case: "tiny-MTP" and "org/mtp/drafter" match,
// "smtp-relay" does not. A display name with "Assistant" or an MTP config type is enough too. The
// second argument is the model being edited, which is never offered as its own drafter.
TEST(ModelSettingsOptions, DrafterCandidates)
{
    const QList<std::pair<QByteArray, bool>> cases{
        {R"({"id": "org/tiny-MTP"})", true},
        {R"({"id": "org/mtp/drafter"})", true},
        {R"({"id": "org/smtp-relay"})", false},
        {R"({"id": "org/helper", "display_name": "Gemma Assistant"})", true},
        {R"({"id": "org/x", "config_model_type": "QWEN3_5_MTP"})", true},
        {R"({"id": "org/edited-mtp"})", false},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(ModelSettingsScreenVM::isVlmMtpDraftModelCandidate(modelFromJson(json), "org/edited-mtp"), expected)
            << json.toStdString();
}

}
