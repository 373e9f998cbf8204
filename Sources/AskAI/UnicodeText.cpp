#include "AskAI/UnicodeText.h"

#include <QTextBoundaryFinder>

namespace UnicodeText {

QList<QStringView> graphemes(QStringView text)
{
    QList<QStringView> clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype start = 0;
    while (true) {
        const qsizetype end = finder.toNextBoundary();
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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    for (qsizetype end = finder.toNextBoundary(); end > 0 && end < text.size(); end = finder.toNextBoundary()) {
        ++settled.count;
        settled.lastStart = end;
    }
    return settled;
}

QString leftGraphemes(const QString& text, qsizetype count)
{
    if (text.size() <= count)
        return text;  // never more clusters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype kept = 0; kept < count; ++kept) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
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
