#include "AskAI/UnicodeText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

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

// Qt's finder puts boundaries between the two halves of a code point when
// the text holds an Indic, Thai, Khmer or Myanmar letter: those are none.
qsizetype nextBoundary(QTextBoundaryFinder& finder, QStringView text)
{
    qsizetype end = finder.toNextBoundary();
    while (end > 0 && end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
        end = finder.toNextBoundary();
    return end;
}

}

QList<QStringView> graphemes(QStringView text)
{
    QList<QStringView> clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype start = 0;
    while (true) {
        const qsizetype end = nextBoundary(finder, text);
        if (end < 0)
            break;
        if (end > start)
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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    for (qsizetype end = nextBoundary(finder, text); end > 0 && end < text.size(); end = nextBoundary(finder, text)) {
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
    // A boundary inside a prefix is one of the whole text (the rules look at
    // what comes before a boundary and the one code point after it), so only
    // a prefix that grows until it holds the clusters is looked at.
    for (qsizetype window = std::min(text.size(), 2 * count + 16);; window = std::min(text.size(), 2 * window)) {
        // Nor does a prefix end inside a code point, whose first half alone
        // would end the cluster before it.
        if (window < text.size() && text[window - 1].isHighSurrogate())
            ++window;
        const bool whole = window == text.size();
        const QStringView prefix = QStringView(text).first(window);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, prefix.data(), window);
        qsizetype kept = 0;
        for (qsizetype end = nextBoundary(finder, prefix); end > 0 && (end < window || whole);
             end = nextBoundary(finder, prefix))
            if (++kept == count)
                return text.left(end);
        if (whole)
            return text;
    }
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

}
