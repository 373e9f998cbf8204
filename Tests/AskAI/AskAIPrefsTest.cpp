/*
 * Checks how Ask AI preferences are read from JSON, written back and compared, and how preset
 * previews and request profiles are derived from them. Golden documents from the fixture folder go
 * through fromJson and toJson, and a second pass over the written bytes must change nothing. The
 * other tests feed short inline documents or default-constructed records and compare single
 * fields. The tests share only constants, so their order doesn't matter.
 */
#include "AskAI/AskAIPrefs.h"
#include "AskAI/AskAIProfile.h"

#include "Support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QString kFixtures = QStringLiteral(VORN_ASKAI_FIXTURES "/prefs/");
const QString kGenerated = QStringLiteral("GENERATED");

// Identifiers the reader had to make up are random: the golden file says GENERATED.
QJsonObject withGeneratedIds(const QJsonObject& written, const QByteArray& input)
{
    QJsonObject result = written;
    QJsonArray presets = written.value(QStringLiteral("presets")).toArray();
    // QJsonArray hands out copies of its elements, so each preset is taken out, changed and put
    // back with replace(), and the finished array is inserted into the result after the loop.
    for (qsizetype i = 0; i < presets.size(); ++i) {
        QJsonObject preset = presets.at(i).toObject();
        const QString id = preset.value(QStringLiteral("id")).toString();
        // An id counts as taken from the input when its lowercase form occurs anywhere in the
        // input bytes, so a fixture has to spell its ids in lowercase to see them kept. Any other
        // id must at least parse as a UUID before it is masked: fromString gives a null UUID for
        // text it can't parse.
        if (!input.contains(id.toLower().toUtf8())) {
            EXPECT_FALSE(QUuid::fromString(id).isNull()) << id.toStdString();
            preset.insert(QStringLiteral("id"), kGenerated);
        }
        presets.replace(i, preset);
    }
    result.insert(QStringLiteral("presets"), presets);
    return result;
}

class PrefsGoldenFile : public testing::TestWithParam<const char*> {};

// Each document reads as the record its golden file holds, and is rewritten as exactly that file.
TEST_P(PrefsGoldenFile, ReadsLenientlyAndRewritesSorted)
{
    const QString name = QString::fromUtf8(GetParam());
    const QByteArray input = TestFiles::readText(kFixtures + name + QStringLiteral(".json"));
    // Stops here on an empty input, so that it isn't mistaken for a parser that refuses the
    // document.
    ASSERT_FALSE(input.isEmpty());
    const std::optional<AskAIPrefs> read = AskAIPrefs::fromJson(input);
    ASSERT_TRUE(read);
    const QByteArray written = read->toJson();

    const QByteArray golden = TestFiles::readText(kFixtures + name + QStringLiteral(".expected.json"));
    // Parsed objects are compared, so key order and indentation of the golden file play no part in
    // this check.
    const QJsonObject actual = withGeneratedIds(QJsonDocument::fromJson(written).object(), input);
    EXPECT_EQ(actual, QJsonDocument::fromJson(golden).object())
        << QJsonDocument(actual).toJson(QJsonDocument::Indented).toStdString();

    // What was written reads back as the same record, and is written the same way again.
    const std::optional<AskAIPrefs> reread = AskAIPrefs::fromJson(written);
    ASSERT_TRUE(reread);
    // Ids made up during the first read are part of the written bytes. The second read must take
    // them over instead of making new ones, or the two records would differ.
    EXPECT_EQ(*reread, *read);
    EXPECT_EQ(reread->toJson(), written);
}

// Each name stands for a pair of files, such as empty.json and empty.expected.json.
INSTANTIATE_TEST_SUITE_P(Files, PrefsGoldenFile, testing::Values("empty", "wrong-types", "bad-presets"));

TEST(PrefsFile, OnlyAnObjectIsAPreferencesDocument)
{
    for (const char* name : {"top-level-array", "truncated"})
        EXPECT_FALSE(AskAIPrefs::fromJson(TestFiles::readText(kFixtures + QString::fromUtf8(name) + ".json"))) << name;
    // Valid JSON that isn't an object is refused just like text that doesn't parse. An object
    // without members is different: "{}" reads as a record of defaults.
    for (const char* text : {"", "null", "\"text\"", "12", "true", "not json"})
        EXPECT_FALSE(AskAIPrefs::fromJson(QByteArray(text))) << text;
}

TEST(PrefsFile, WrittenWithSortedKeysOneMemberPerLine)
{
    const QByteArray written = AskAIPrefs().toJson();
    const QStringList expectedOrder = {"defaultAllowThinking", "defaultAutoCopy", "defaultModel", "defaultSystemPrompt",
                                       "defaultTools", "enabled", "gpuPowerLimitEnabled", "gpuPowerLimitWatts", "hotKey",
                                       "newConversationAfter", "panelWidth", "presets", "promptDefaultsApplied",
                                       "remoteAddress", "sendOnEnter", "serverMode", "talk"};
    qsizetype previous = -1;
    for (const QString& key : expectedOrder) {
        // The pattern holds the line break and exactly four spaces, so only top-level members
        // match; the hotKey inside talk is indented further. A missing key gives -1, which is
        // never greater than the previous position, so it fails as well.
        const qsizetype at = written.indexOf("\n    \"" + key.toUtf8() + "\":");
        EXPECT_GT(at, previous) << key.toStdString();
        previous = at;
    }
    // A default record has no such member at all, not even a null one.
    EXPECT_FALSE(written.contains("panelPosition"));
}

TEST(PrefsFile, PromptMigrationRunsOnceWhileTheMarkerIsNotSet)
{
    // An empty prompt is replaced by the built-in text unless promptDefaultsApplied is the boolean
    // true; the string "yes" counts as not set. With the marker set, an empty prompt no longer
    // turns into the default, but an absent one still does. A single space isn't empty, so it is
    // never replaced. Whatever the document said, the marker is true after reading.
    const struct {
        const char* document;
        bool askPromptIsDefault;
        bool talkPromptIsDefault;
    } cases[] = {
        {R"({"defaultSystemPrompt": ""})", true, true},
        {R"({"defaultSystemPrompt": "", "promptDefaultsApplied": true})", false, true},
        {R"({"defaultSystemPrompt": "", "promptDefaultsApplied": "yes"})", true, true},
        {R"({"talk": {"systemPrompt": ""}, "promptDefaultsApplied": false})", true, true},
        {R"({"talk": {"systemPrompt": ""}, "promptDefaultsApplied": true})", true, false},
        {R"({"talk": {}, "promptDefaultsApplied": true})", true, true},
        {R"({"defaultSystemPrompt": " ", "promptDefaultsApplied": false})", false, true},
    };
    for (const auto& c : cases) {
        const std::optional<AskAIPrefs> prefs = AskAIPrefs::fromJson(QByteArray(c.document));
        ASSERT_TRUE(prefs) << c.document;
        EXPECT_TRUE(prefs->promptDefaultsApplied) << c.document;
        EXPECT_EQ(prefs->defaultSystemPrompt == AskAIPrefs::defaultAskPrompt(), c.askPromptIsDefault) << c.document;
        EXPECT_EQ(prefs->talk.systemPrompt == TalkPrefs::defaultSystemPrompt(), c.talkPromptIsDefault) << c.document;
    }
}

TEST(PrefsFile, DefaultsAreTheDocumentedOnes)
{
    const AskAIPrefs prefs;
    // Length and number of line breaks serve as a fingerprint of the built-in prompt: an edit that
    // changes either has to change these numbers too.
    EXPECT_EQ(AskAIPrefs::defaultAskPrompt().size(), 613);
    EXPECT_EQ(AskAIPrefs::defaultAskPrompt().count(QLatin1Char('\n')), 7);
    EXPECT_EQ(TalkPrefs::defaultSystemPrompt().size(), 58);
    EXPECT_EQ(prefs.hotKey, (HotKeyCombo{49, 6144, QStringLiteral("Space")})) << "Ctrl+Alt+Space";
    EXPECT_EQ(prefs.talk.hotKey, (HotKeyCombo{49, 2560, QStringLiteral("Space")}));
    // The optional is compared with the record directly, so a document that gave no record would
    // fail here too.
    EXPECT_EQ(AskAIPrefs::fromJson("{}"), prefs);
}

TEST(PrefsFile, TheAskShortcutDefaultsToCtrlAltSpaceAndAStoredOneIsKept)
{
    // The modifiers are sums of bits: 2048 is Alt, and 6144 = 4096 + 2048 adds Ctrl.
    const HotKeyCombo ctrlAltSpace{49, 6144, QStringLiteral("Space")};
    const HotKeyCombo altSpace{49, 2048, QStringLiteral("Space")};
    // A stored shortcut is taken whole or not at all. A missing keyLabel or a negative keyCode
    // brings back the complete default instead of a mix of stored and default parts. Key code 0 is
    // a valid key, as the last row shows, so zero can't be used to mean "no key".
    const struct {
        const char* document;
        HotKeyCombo expected;
    } cases[] = {
        {"{}", ctrlAltSpace},
        {R"({"hotKey": null})", ctrlAltSpace},
        {R"({"hotKey": {"keyCode": 49, "modifiers": 2048}})", ctrlAltSpace},
        {R"({"hotKey": {"keyCode": -1, "modifiers": 2048, "keyLabel": "Space"}})", ctrlAltSpace},
        {R"({"hotKey": "Alt+Space"})", ctrlAltSpace},
        {R"({"hotKey": {"keyCode": 49, "modifiers": 2048, "keyLabel": "Space"}})", altSpace},
        {R"({"hotKey": {"keyCode": 0, "modifiers": 4608, "keyLabel": "A"}})", {0, 4608, QStringLiteral("A")}},
    };
    for (const auto& c : cases) {
        const std::optional<AskAIPrefs> prefs = AskAIPrefs::fromJson(QByteArray(c.document));
        ASSERT_TRUE(prefs) << c.document;
        EXPECT_EQ(prefs->hotKey, c.expected) << c.document;
    }
    // Written out, the default is spelled with its stored values.
    const QJsonObject written = QJsonDocument::fromJson(AskAIPrefs().toJson()).object();
    EXPECT_EQ(written[QStringLiteral("hotKey")].toObject(),
              (QJsonObject{{"keyCode", 49}, {"modifiers", 6144}, {"keyLabel", "Space"}}));
    EXPECT_EQ(ctrlAltSpace.displayString(), QStringLiteral("Ctrl+Alt+Space"));
}

TEST(PrefsEquality, OrderAndIdentityOfPresetsCount)
{
    AskAIPreset a;
    a.command = QStringLiteral("a");
    AskAIPreset b;
    b.command = QStringLiteral("b");
    AskAIPrefs one;
    one.presets = {a, b};
    AskAIPrefs other = one;
    EXPECT_EQ(one, other);
    other.presets = {b, a};
    EXPECT_NE(one, other);
    other.presets = {a, b};
    // A new id alone must break equality, although the command and the other fields stay the same.
    other.presets[0].id = QUuid::createUuid();
    EXPECT_NE(one, other);
}

TEST(PromptPreview, FirstNonBlankLineOfAtMost120Characters)
{
    const QString long200 = QString(200, QLatin1Char('x'));
    // Leading blank lines and the indent of the chosen line are dropped, but its trailing spaces
    // stay. U+2028 ends a line as "\n" does. The limit counts visible characters, not UTF-16
    // units: "e" with a combining accent takes two units, so 120 of the 130 remain, which is 240
    // units, and no accent is parted from its letter.
    const struct {
        QString prompt;
        QString preview;
    } cases[] = {
        {QStringLiteral("  \n\t\n  First line  \nSecond"), QStringLiteral("First line  ")},
        {long200 + QStringLiteral("\nnext"), long200.left(120)},
        {QStringLiteral(" \n\t "), QString()},
        {QString(), QString()},
        {QStringLiteral("one\u2028two"), QStringLiteral("one")},
        {QStringLiteral("e\u0301").repeated(130), QStringLiteral("e\u0301").repeated(120)},
    };
    for (const auto& c : cases) {
        AskAIPreset preset;
        preset.systemPrompt = c.prompt;
        EXPECT_EQ(preset.promptPreview(), c.preview) << c.prompt.toStdString();
    }
}

TEST(AskAIProfile, TakenFromAPresetOrTheDefaults)
{
    AskAIPrefs prefs;
    prefs.defaultModel = QStringLiteral("default-model");
    prefs.defaultAutoCopy = true;
    AskAIPreset preset;
    preset.model = QStringLiteral("preset-model");
    preset.systemPrompt = QStringLiteral("Be terse.");
    preset.allowThinking = true;
    preset.tools.enabled = true;
    // Only one flag is set on each side, thinking on the preset and auto-copy on the defaults, so
    // exchanging the two would show up in either comparison.
    EXPECT_EQ(AskAIProfile::fromPreset(preset),
              (AskAIProfile{QStringLiteral("preset-model"), QStringLiteral("Be terse."), true, false, preset.tools}));
    EXPECT_EQ(AskAIProfile::fromDefaults(prefs), (AskAIProfile{QStringLiteral("default-model"),
                                                               AskAIPrefs::defaultAskPrompt(), false, true, {}}));
}

}
