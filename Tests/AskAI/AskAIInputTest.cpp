/*
 * Checks three things about slash commands: how typed text splits into a command and its body,
 * which presets are offered while the command is still being typed, and which broken rule is
 * reported for an edited preset. Parsing and suggestions run against one shared constant list, so
 * a change to that list moves the expected results of both. The validation cases use a list of
 * their own with a single saved preset.
 */
#include "AskAI/AskAIInput.h"
#include "AskAI/AskAIPresetValidation.h"

#include <gtest/gtest.h>

namespace {

// The default model "m" stands for "the ordinary preset", so a case that expects another model has
// to name it.
AskAIPreset preset(const char* command, const char* model = "m")
{
    AskAIPreset p;
    p.command = QString::fromUtf8(command);
    p.model = QString::fromUtf8(model);
    return p;
}

// "fix" appears twice with different models, so a result shows which of the two was taken: parsing
// yields "m", the earlier entry. "tr" is a prefix of "translate" and stands after it, which makes
// the sorting of suggestions visible.
const QList<AskAIPreset> kPresets = {preset("fix"), preset("translate"), preset("tr"), preset("перевод"),
                                     preset("fix", "second")};

struct ParseCase {
    const char* text;
    AskAIInput::Kind kind;
    const char* payload;   // plain text, body, or unknown command
    const char* model;     // the matched preset's model (preset only)
};

class ParseInput : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseInput, SplitsCommandAndBody)
{
    const ParseCase& c = GetParam();
    const AskAIInput input = AskAIInput::parse(QString::fromUtf8(c.text), kPresets);
    EXPECT_EQ(input.kind, c.kind);
    EXPECT_EQ(input.text.toStdString(), c.payload);
    if (c.kind == AskAIInput::Kind::preset) {
        EXPECT_EQ(input.preset.model.toStdString(), c.model);
    }
}

using K = AskAIInput::Kind;
// A command is a slash as the very first character plus a run of name characters, matched without
// regard to case. "/translate-de" stays one unknown name because the hyphen belongs to names; it
// isn't "translate" with a body. The "?" and the second "/" can't be in a name, so those texts
// stay plain.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseInput,
    testing::Values(ParseCase{"/fix  make this shorter ", K::preset, "make this shorter", "m"},
                    ParseCase{"/FIX make it so", K::preset, "make it so", "m"},
                    ParseCase{"/fix", K::preset, "", "m"},
                    ParseCase{"/fix\nnext line", K::preset, "next line", "m"},
                    ParseCase{"/", K::plain, "/", ""},
                    ParseCase{" /fix text", K::plain, "/fix text", ""},
                    ParseCase{"/what? is this", K::plain, "/what? is this", ""},
                    ParseCase{"/usr/bin/env", K::plain, "/usr/bin/env", ""},
                    ParseCase{"/translate-de hallo", K::unknownCommand, "translate-de", ""},
                    ParseCase{"/перевод привет", K::preset, "привет", "m"},
                    ParseCase{"  just a question \n", K::plain, "just a question", ""}));

TEST(PresetSuggestions, ListMatchingPresetsSortedWhileTheCommandIsTyped)
{
    // Joins command and model, so that one string comparison covers the order, the number of
    // matches and which "fix" came first.
    const auto commands = [](const QString& text) {
        QStringList found;
        for (const AskAIPreset& p : AskAIInput::suggestions(text, kPresets))
            found.append(p.command + QLatin1Char(':') + p.model);
        return found.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(commands(QStringLiteral("/")), "fix:m fix:second tr:m translate:m перевод:m");
    EXPECT_EQ(commands(QStringLiteral("/tr")), "tr:m translate:m");
    EXPECT_EQ(commands(QStringLiteral("/TR")), "tr:m translate:m");
    EXPECT_EQ(commands(QStringLiteral("/пер")), "перевод:m");
    // A space ends the command, "!" can't be part of one, "tr" and the empty text lack the slash,
    // and "/x" matches no preset.
    for (const char* none : {"/tr ", "/t!", "tr", "", "/x"})
        EXPECT_EQ(commands(QString::fromUtf8(none)), "") << none;
}

TEST(PresetValidation, FirstBrokenRuleDecides)
{
    // The saved list holds this very preset. Checked against it, `first` passes, while a new
    // preset("fix") with equal command and model is a duplicate, so the two are told apart by more
    // than those fields.
    const AskAIPreset first = preset("fix");
    const QList<AskAIPreset> saved = {first};
    const struct {
        AskAIPreset edited;
        std::optional<AskAIPresetValidation> expected;
    } cases[] = {
        {preset(""), AskAIPresetValidation::emptyCommand},
        {preset("-fix"), AskAIPresetValidation::invalidCommand},
        {preset("_fix"), AskAIPresetValidation::invalidCommand},
        {preset("my fix"), AskAIPresetValidation::invalidCommand},
        {preset("v1.2"), AskAIPresetValidation::invalidCommand},
        {preset("Fix"), AskAIPresetValidation::invalidCommand},
        {preset("fix"), AskAIPresetValidation::duplicateCommand},
        {first, std::nullopt},
        {preset("2fix-it_now"), std::nullopt},
        {preset("перевод"), std::nullopt},
        {preset("new", ""), AskAIPresetValidation::missingModel},
        {preset("", ""), AskAIPresetValidation::emptyCommand},
    };
    // With both fields empty the command is reported, not the model. The command name in the
    // failure text tells which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(AskAIPresetValidations::check(c.edited, saved), c.expected) << c.edited.command.toStdString();
}

TEST(PresetValidation, MessagesAreTheUsersTexts)
{
    EXPECT_EQ(AskAIPresetValidations::message(AskAIPresetValidation::emptyCommand), QStringLiteral("Enter a command name."));
    EXPECT_EQ(AskAIPresetValidations::message(AskAIPresetValidation::invalidCommand),
              QStringLiteral("Use letters, digits, - and _ only, in lowercase and without spaces."));
    EXPECT_EQ(AskAIPresetValidations::message(AskAIPresetValidation::duplicateCommand),
              QStringLiteral("Another preset already uses this command."));
    EXPECT_EQ(AskAIPresetValidations::message(AskAIPresetValidation::missingModel), QStringLiteral("Choose a model."));
}

}
