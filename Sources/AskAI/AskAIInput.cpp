/*
 * Decides whether a typed question is plain text or a slash command, and which presets to suggest
 * while a command is being typed. Both paths work on grapheme clusters, so a letter with combining
 * marks is judged as one character, and both lower-case the name before comparing it with the
 * presets.
 */
#include "AskAI/AskAIInput.h"

#include "Shared/UnicodeText.h"

#include <algorithm>
#include <optional>

namespace {

struct SplitCommand {
    QString command;  // lower case
    QString body;     // trimmed
};

bool allCommandCharacters(QStringView name)
{
    const QList<QStringView> characters = UnicodeText::graphemes(name);
    return std::all_of(characters.begin(), characters.end(), &AskAIInput::isCommandCharacter);
}

// "/Fix  some text " gives the command "fix" and the body "some text". A lone "/" or a name with
// another character in it, as in "/usr/bin", is no command, so `parse` treats the whole text as
// plain.
std::optional<SplitCommand> splitCommand(const QString& text)
{
    if (!text.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QList<QStringView> characters = UnicodeText::graphemes(QStringView(text).sliced(1));
    qsizetype nameLength = 0;
    for (const QStringView character : characters) {
        if (UnicodeText::isWhiteSpace(character))
            break;
        // Counts UTF-16 units, not clusters, because the slices below index by unit.
        nameLength += character.size();
    }
    const QStringView name = QStringView(text).sliced(1, nameLength);
    if (name.isEmpty() || !allCommandCharacters(name))
        return std::nullopt;
    return SplitCommand{name.toString().toLower(), text.sliced(1 + nameLength).trimmed()};
}

// Code-point order of the canonical (NFC) forms.
std::u32string sortKey(const QString& command)
{
    const QList<uint> codePoints = command.normalized(QString::NormalizationForm_C).toUcs4();
    return std::u32string(codePoints.begin(), codePoints.end());
}

}

bool AskAIInput::isCommandCharacter(QStringView character)
{
    return UnicodeText::isLetterOrNumber(character) || character == QLatin1String("-") ||
           character == QLatin1String("_");
}

AskAIInput AskAIInput::parse(const QString& text, const QList<AskAIPreset>& presets)
{
    const std::optional<SplitCommand> split = splitCommand(text);
    if (!split)
        return plain(text.trimmed());
    // The first preset wins when commands repeat. The comparison is exact against the lower-case
    // name, so a preset command with capitals would not match.
    const auto match = std::find_if(presets.begin(), presets.end(),
                                    [&](const AskAIPreset& preset) { return preset.command == split->command; });
    if (match == presets.end())
        return unknownCommand(split->command);
    return withPreset(*match, split->body);
}

QList<AskAIPreset> AskAIInput::suggestions(const QString& text, const QList<AskAIPreset>& presets)
{
    if (!text.startsWith(QLatin1Char('/')))
        return {};
    const QList<QStringView> characters = UnicodeText::graphemes(text);
    if (std::any_of(characters.begin(), characters.end(), &UnicodeText::isWhiteSpace))
        return {};
    // After a lone "/" this is empty, which passes the check below and is a prefix of every
    // command, so all presets are offered.
    const QString partial = text.sliced(1).toLower();
    if (!allCommandCharacters(partial))
        return {};

    QList<std::pair<std::u32string, AskAIPreset>> matches;
    for (const AskAIPreset& preset : presets)
        if (preset.command.startsWith(partial))
            matches.append({sortKey(preset.command), preset});
    // Stable, so presets with equal keys keep their given order.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    QList<AskAIPreset> sorted;
    for (auto& match : matches)
        sorted.append(std::move(match.second));
    return sorted;
}
