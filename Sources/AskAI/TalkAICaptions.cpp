/*
 * Splits spoken text into caption sentences and cuts a text to the share already said, counting in
 * graphemes so that a combined character is not torn apart. The script tests steer both the
 * cutting and the assumed speaking rate.
 */
#include "AskAI/TalkAICaptions.h"

#include "Shared/UnicodeText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

bool isLineBreak(QStringView character)
{
    const char32_t c = UnicodeText::firstCodePoint(character);
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSentenceEnd(QStringView character)
{
    // A grapheme of several code units, such as a letter with a combining mark, is not a sentence
    // mark.
    if (character.size() != 1)
        return false;
    const char16_t c = character.front().unicode();
    return c == 0x3002 || c == 0xFF1F || c == 0xFF01 || c == u'.' || c == u'?' || c == u'!';
}

bool isCloser(QStringView character)
{
    if (character.size() != 1)
        return false;
    switch (character.front().unicode()) {
    case 0x3002: case 0xFF1F: case 0xFF01: case u'?': case u'!': case u'"': case u'\'':
    case 0x201D: case 0x2019: case 0x300D: case 0x300F: case u')': case u']':
        return true;
    default:
        return false;
    }
}

template<typename Test>
bool anyCodePoint(QStringView character, Test test)
{
    for (const char32_t c : character.toUcs4())
        if (test(c))
            return true;
    return false;
}

QString joinedWords(const QString& sentence)
{
    return sentence.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

}

namespace TalkAICaptions {

qsizetype characterCount(const QString& text) { return UnicodeText::graphemes(text).size(); }

QString cut(const QString& text, double share)
{
    const QList<QStringView> characters = UnicodeText::graphemes(text);
    const qsizetype count = characters.size();
    // The small subtraction absorbs rounding: 100 characters at share 0.07 multiply to slightly
    // over 7, which would otherwise round up to 8.
    qsizetype cut = qsizetype(std::ceil(double(count) * std::min(1.0, share) - 1e-9));
    if (cut <= 0)
        return {};
    // Runs on to the end of the word: "Hello world" at 0.2 gives ceil(2.2) = 3, then moves to the
    // space at 5 and returns "Hello".
    while (cut < count && UnicodeText::isLetterOrNumber(characters[cut]) && !isUnspaced(characters[cut]))
        ++cut;
    if (cut >= count)
        return text;
    // The grapheme views must point into the buffer of `text`, since their distance from its start
    // gives the length in UTF-16 units.
    return text.left(characters[cut].data() - text.constData());
}

double defaultSecondsPerChar(const QString& text)
{
    // One such character anywhere selects the slower rate for the whole text.
    for (const QStringView character : UnicodeText::graphemes(text))
        if (isUnspaced(character) || isHangul(character))
            return 0.17;
    return 0.06;
}

bool isUnspaced(QStringView character)
{
    return anyCodePoint(character, [](char32_t c) {
        return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF);
    });
}

bool isHangul(QStringView character)
{
    // Kept apart from isUnspaced because Korean puts spaces between words, so cut completes its
    // words.
    return anyCodePoint(character, [](char32_t c) {
        return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF);
    });
}

QList<QString> lines(const QString& text, int limit)
{
    const QList<QStringView> characters = UnicodeText::graphemes(text);
    QList<QString> sentences;
    QString current;
    const qsizetype count = characters.size();
    // A line break counts as a space: it ends no sentence by itself, but does let a full stop
    // before it end one.
    auto at = [&](qsizetype i) { return isLineBreak(characters[i]) ? QStringView(u" ") : characters[i]; };
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView c = at(i);
        // Must be read before `c` is appended. The later dots of "Wait... what?" are skipped here
        // and the first has no space after it, so the text stays one sentence.
        const bool ellipsis = c == u"." && current.endsWith(QLatin1Char('.'));
        current += c;
        if (!isSentenceEnd(c) || ellipsis)
            continue;
        while (i + 1 < count && isCloser(at(i + 1)))
            current += at(++i);
        bool ends = true;
        if (i + 1 < count) {
            const QStringView next = at(i + 1);
            // Western marks need white space after them, which keeps "3.14" whole; the full-width
            // ones end a sentence directly unless a dot follows.
            if (c == u"." || c == u"?" || c == u"!")
                ends = UnicodeText::isWhiteSpace(next);
            else
                ends = next != u".";
        }
        if (ends) {
            sentences.append(current);
            current.clear();
        }
    }
    // An unfinished last sentence still becomes a line; an empty rest is dropped below.
    sentences.append(current);
    QList<QString> lines;
    for (const QString& sentence : sentences)
        if (QString joined = joinedWords(sentence); !joined.isEmpty())
            lines.append(joined);
    if (limit >= 0 && lines.size() > limit)
        lines = lines.mid(lines.size() - limit);
    return lines;
}

}
