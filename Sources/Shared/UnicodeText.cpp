#include "Shared/UnicodeText.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>

namespace UnicodeText {

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// In text of ASCII alone every code unit is a cluster of its own, but for
// a carriage return and the line feed after it.
bool isLineBreakPair(QStringView text, qsizetype boundary)
{
    return text[boundary - 1] == u'\r' && text[boundary] == u'\n';
}

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorClose>;

// ICU's character break iterator follows the extended grapheme cluster rules
// of its Unicode version; Qt's own finder breaks inside clusters after Indic,
// Thai, Khmer and Myanmar letters. Opening one loads its rules, so each thread
// keeps one and only hands it new text.
UBreakIterator* characterBreaks()
{
    thread_local const BreakIterator iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        BreakIterator opened(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
        return U_SUCCESS(status) ? std::move(opened) : BreakIterator();
    }();
    return iterator.get();
}

// The cluster boundaries of a text, from the first one after its start up to its end.
class ClusterEnds {
public:
    explicit ClusterEnds(QStringView text) : m_text(text), m_breaks(characterBreaks())
    {
        UErrorCode status = U_ZERO_ERROR;
        if (m_breaks)
            ubrk_setText(m_breaks, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
        if (U_FAILURE(status))
            m_breaks = nullptr;
    }

    // The next boundary, or -1 past the end.
    qsizetype next()
    {
        if (m_breaks)
            return ubrk_next(m_breaks);
        return nextCodePoint();
    }

private:
    // Without ICU's data every code point counts as a character of its own.
    qsizetype nextCodePoint()
    {
        if (m_at >= m_text.size())
            return -1;
        const bool pair = m_text[m_at].isHighSurrogate() && m_at + 1 < m_text.size() && m_text[m_at + 1].isLowSurrogate();
        m_at += pair ? 2 : 1;
        return m_at;
    }

    QStringView m_text;
    UBreakIterator* m_breaks = nullptr;
    qsizetype m_at = 0;
};

}

QList<QStringView> graphemes(QStringView text)
{
    QList<QStringView> clusters;
    ClusterEnds ends(text);
    qsizetype start = 0;
    for (qsizetype end = ends.next(); end > 0; end = ends.next()) {
        clusters.append(text.sliced(start, end - start));
        start = end;
    }
    return clusters;
}

SettledGraphemes settledGraphemes(QStringView text)
{
    SettledGraphemes settled;
    // Half a code point says nothing yet of the cluster it belongs to.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    if (isAscii(text)) {
        for (qsizetype end = 1; end < text.size(); ++end)
            if (!isLineBreakPair(text, end)) {
                ++settled.count;
                settled.lastStart = end;
            }
        return settled;
    }
    ClusterEnds ends(text);
    for (qsizetype end = ends.next(); end > 0 && end < text.size(); end = ends.next()) {
        ++settled.count;
        settled.lastStart = end;
    }
    return settled;
}

QString leftGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (text.size() <= count)
        return text;  // never more clusters than code units
    // The iterator finds boundaries as it is asked for them: the text after
    // the cut is not looked at.
    ClusterEnds ends(text);
    qsizetype kept = 0;
    for (qsizetype end = ends.next(); end > 0; end = ends.next())
        if (++kept == count)
            return text.left(end);
    return text;
}

char32_t firstCodePoint(QStringView character)
{
    if (character.isEmpty())
        return 0;
    const QChar first = character.front();
    if (first.isHighSurrogate() && character.size() > 1 && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, character[1]);
    return first.unicode();
}

bool isLetterOrNumber(QStringView character)
{
    return QChar::isLetterOrNumber(firstCodePoint(character));
}

bool isWhiteSpace(QStringView character)
{
    return QChar::isSpace(firstCodePoint(character));
}

bool isInvisible(char32_t point)
{
    const auto codePoint = UChar32(point);
    return u_charType(codePoint) == U_FORMAT_CHAR || u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

}
