/*
 * Pins down how tokens in braces are replaced in a prompt by values from a context: date and time,
 * zone, language, app, model and clipboard. The tests start from one fixed context and change the
 * field in question, so neither the machine's clock nor its language matters. The clipboard is a
 * callback, which lets a test count the reads and choose the text. The last test goes through
 * TalkPrefs, which expands several prompts and joins them.
 */
#include "AskAI/PromptPlaceholders.h"
#include "AskAI/TalkPrefs.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// 2025-03-14 08:26:53 UTC: a Friday morning in Berlin (UTC+01:00).
PromptContext fixedContext(const char* zone = "Europe/Berlin")
{
    PromptContext context;
    context.now = QDateTime(QDate(2025, 3, 14), QTime(8, 26, 53), QTimeZone::utc());
    context.timeZone = QTimeZone(zone);
    context.language = QStringLiteral("de-DE");
    context.app = std::nullopt;
    context.model = QStringLiteral("qwen-7b");
    // An absent clipboard text, like the absent app above, expands to nothing.
    context.readClipboard = [] { return std::optional<QString>(); };
    return context;
}

struct ExpansionCase {
    const char* zone;
    const char* text;
    const char* expected;
};

class PromptExpansion : public testing::TestWithParam<ExpansionCase> {};

TEST_P(PromptExpansion, FillsTheTokensFromTheContext)
{
    const ExpansionCase& c = GetParam();
    // The context is built anew for each row, from the row's time zone.
    EXPECT_EQ(PromptPlaceholders::expand(QString::fromUtf8(c.text), fixedContext(c.zone)).toStdString(), c.expected);
}

// The instant is the same in all rows and the zone alone moves it: 08:26:53 less 9:30 is 22:56:53
// of the day before, hence Thursday the 13th in the Marquesas row. Token names must match exactly,
// so a capital letter or an inner space leaves the text as it stands, and doubled braces lose just
// the inner pair.
INSTANTIATE_TEST_SUITE_P(
    Table, PromptExpansion,
    testing::Values(
        ExpansionCase{"Europe/Berlin", "Current date and time: {weekday}, {datetime} ({timezone}).",
                      "Current date and time: Friday, 2025-03-14 09:26:53 (Europe/Berlin (UTC+01:00))."},
        ExpansionCase{"Asia/Kolkata", "{date} {time} {timezone}", "2025-03-14 13:56:53 Asia/Kolkata (UTC+05:30)"},
        // Daylight saving time counts: Newfoundland is at -02:30 in mid-March.
        ExpansionCase{"America/St_Johns", "{time} {timezone}", "05:56:53 America/St_Johns (UTC-02:30)"},
        ExpansionCase{"Pacific/Marquesas", "{weekday} {date} {time} {timezone}",
                      "Thursday 2025-03-13 22:56:53 Pacific/Marquesas (UTC-09:30)"},
        ExpansionCase{"UTC", "{timezone}", "UTC (UTC+00:00)"},
        ExpansionCase{"Europe/Berlin", "{language} / {model}", "German (de-DE) / qwen-7b"},
        ExpansionCase{"Europe/Berlin", "Front: [{app}]", "Front: []"},
        ExpansionCase{"Europe/Berlin", "{Clipboard} { date} {unknown} {{date}}", "{Clipboard} { date} {unknown} {2025-03-14}"},
        ExpansionCase{"Europe/Berlin", "no tokens at all", "no tokens at all"}));

TEST(PromptPlaceholders, ReadsTheClipboardOnlyWhenAskedAndOnce)
{
    PromptContext context = fixedContext();
    int reads = 0;
    context.readClipboard = [&] {
        ++reads;
        return std::optional<QString>(QStringLiteral("copied"));
    };
    // A prompt without the clipboard token must not touch the clipboard at all.
    EXPECT_EQ(PromptPlaceholders::expand(QStringLiteral("plain {date}"), context), QStringLiteral("plain 2025-03-14"));
    EXPECT_EQ(reads, 0);
    // Two tokens share one read, so both show the same text even if the clipboard changes
    // meanwhile.
    EXPECT_EQ(PromptPlaceholders::expand(QStringLiteral("{clipboard}+{clipboard}"), context), QStringLiteral("copied+copied"));
    EXPECT_EQ(reads, 1);
}

TEST(PromptPlaceholders, CutsTheClipboardToFourThousandCharacters)
{
    PromptContext context = fixedContext();
    // "e" with a combining accent: two code units, one character.
    const QString accented = QStringLiteral("e\u0301");
    // A flag after a Devanagari syllable: its two halves are one character.
    const QString flagged = QString(3997, u'x') + QString::fromUtf8("हि 🇮🇳 abc");
    // The limit counts characters as a reader sees them. In the second row 3997 letters, the
    // syllable, the space and the flag make exactly 4000, so the flag stays and " abc" goes.
    // Counting UTF-16 units would reach 4000 just before the flag, as the syllable alone takes
    // two.
    const QList<std::pair<QString, QString>> cuts = {
        {accented.repeated(5000), accented.repeated(4000)},
        {flagged, QString(3997, u'x') + QString::fromUtf8("हि 🇮🇳")},
    };
    for (const auto& [copied, kept] : cuts) {
        // The callback refers to the loop's current text, so it has to be replaced before the
        // loop's variables are gone; the line after the loop does that.
        context.readClipboard = [&] { return std::optional<QString>(copied); };
        EXPECT_EQ(PromptPlaceholders::expand(QStringLiteral("{clipboard}"), context), kept);
    }
    context.readClipboard = [] { return std::optional<QString>(); };
    EXPECT_EQ(PromptPlaceholders::expand(QStringLiteral("[{clipboard}]"), context), QStringLiteral("[]"));
}

TEST(PromptPlaceholders, LaterTokensInsideEarlierValuesAreExpandedButNotTheClipboard)
{
    PromptContext context = fixedContext();
    // The app's name brings in a model token, which is still filled in. The date token from the
    // clipboard must stay as copied, since a user may have copied any text.
    context.app = QStringLiteral("Editor {model}");
    context.readClipboard = [] { return std::optional<QString>(QStringLiteral("{date}")); };
    EXPECT_EQ(PromptPlaceholders::expand(QStringLiteral("{app} {clipboard}"), context),
              QStringLiteral("Editor qwen-7b {date}"));
}

TEST(PromptPlaceholders, OneInstantServesDateAndTime)
{
    PromptContext context = fixedContext("UTC");
    // One second before the new year: a date and a time read from the clock separately could land
    // in different years.
    context.now = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), QTimeZone::utc());
    EXPECT_EQ(PromptPlaceholders::expand(QStringLiteral("{date} {time} {weekday}"), context),
              QStringLiteral("2025-12-31 23:59:59 Wednesday"));
}

TEST(PromptPlaceholders, LanguageNamesInEnglish)
{
    PromptContext context = fixedContext();
    // The tag is shown as it was given, underscore included. An unknown language stands in for its
    // own name, and an empty list of preferred languages falls back on the second argument.
    const struct {
        QString tag;
        QString expected;
    } cases[] = {
        {QStringLiteral("de-DE"), QStringLiteral("German (de-DE)")},
        {QStringLiteral("zh-Hans-CN"), QStringLiteral("Chinese (zh-Hans-CN)")},
        {PromptContext::preferredLanguage({}, QStringLiteral("en_US")), QStringLiteral("English (en_US)")},
        {QStringLiteral("qq"), QStringLiteral("qq (qq)")},
    };
    for (const auto& c : cases) {
        context.language = c.tag;
        EXPECT_EQ(PromptPlaceholders::value(PromptPlaceholder::language, context), c.expected) << c.tag.toStdString();
    }
    // With a list at hand its first entry wins over the fallback.
    EXPECT_EQ(PromptContext::preferredLanguage({QStringLiteral("fr-CA"), QStringLiteral("en")}, QStringLiteral("en_US")),
              QStringLiteral("fr-CA"));
}

TEST(PromptPlaceholders, TokensAndRawValues)
{
    const QList<PromptPlaceholder> all = PromptPlaceholders::allCases();
    // A new placeholder changes this count. The loop then checks that its raw value leads back to
    // it and is the text between the braces of its token.
    ASSERT_EQ(all.size(), 9);
    for (const PromptPlaceholder placeholder : all) {
        const QString raw = PromptPlaceholders::rawValue(placeholder);
        EXPECT_EQ(PromptPlaceholders::token(placeholder), QLatin1Char('{') + raw + QLatin1Char('}'));
        EXPECT_EQ(PromptPlaceholders::fromRawValue(raw), placeholder);
    }
    // Raw values are case-sensitive, which is why a capitalised token is left alone in a prompt.
    EXPECT_EQ(PromptPlaceholders::fromRawValue(QStringLiteral("Date")), std::nullopt);
}

TEST(TalkInstructions, JoinsTheExpandedNonEmptyParts)
{
    const PromptContext context = fixedContext();
    TalkPrefs talk;
    talk.model = QStringLiteral("voice-1");
    // A prompt of nothing but spaces counts as empty and adds no blank line. The default prompt is
    // trimmed too.
    talk.systemPrompt = QStringLiteral("   ");
    EXPECT_EQ(talk.instructions(QStringLiteral("  Be brief on {date}.\n"), context), QStringLiteral("Be brief on 2025-03-14."));

    talk.systemPrompt = QStringLiteral("Speak as {model}.");
    // An empty entry for the voice model is still an entry: it silences the default instead of
    // falling back on it. The model token gives the context's model, not the voice model, which
    // serves to find the entry.
    talk.modelPrompts.insert(QStringLiteral("voice-1"), QString());
    EXPECT_EQ(talk.instructions(QStringLiteral("ignored default"), context), QStringLiteral("Speak as qwen-7b."));

    // The model's own prompt comes first, then the system prompt after a blank line.
    talk.modelPrompts.insert(QStringLiteral("voice-1"), QStringLiteral("Own words."));
    EXPECT_EQ(talk.instructions(QStringLiteral("ignored default"), context), QStringLiteral("Own words.\n\nSpeak as qwen-7b."));

    // Without an entry the default counts again, but here it is empty as well, so nothing is left
    // to join.
    talk.modelPrompts.clear();
    talk.systemPrompt.clear();
    EXPECT_EQ(talk.instructions(QString(), context), QString());
}

}
