#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Text as the user perceives it: grapheme clusters, and the Unicode
// properties of code points.
namespace UnicodeText {

// The grapheme clusters of `text`, in order, as views into it.
QList<QStringView> graphemes(QStringView text);

// The clusters of `text` before its last one, which text that follows may
// still extend, and where that last one starts (0 and 0 for no text).
struct SettledGraphemes {
    qsizetype count = 0;
    qsizetype lastStart = 0;
};
SettledGraphemes settledGraphemes(QStringView text);

// The first `count` grapheme clusters of `text` (all of it when shorter).
QString leftGraphemes(const QString& text, qsizetype count);

char32_t firstCodePoint(QStringView character);

// A letter or a number in any script, by the cluster's first code point.
bool isLetterOrNumber(QStringView character);

// Unicode white space, line breaks included, by the cluster's first code point.
bool isWhiteSpace(QStringView character);

// A code point that draws nothing of its own: a format character (category
// Cf: zero-width spaces and joiners, bidirectional controls, the soft hyphen,
// the byte order mark, tags) or any other default-ignorable code point
// (variation selectors, fillers, the combining grapheme joiner).
bool isInvisible(char32_t point);

}
