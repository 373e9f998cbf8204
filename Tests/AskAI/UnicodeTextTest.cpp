#include "AskAI/UnicodeText.h"

#include <gtest/gtest.h>

namespace {

// Counts `text` the way a growing answer is counted: each piece appended,
// then the clusters settled so far counted from the last unsettled one on.
qsizetype countedInPieces(const QString& text, qsizetype pieceSize)
{
    qsizetype units = 0;
    qsizetype graphemes = 0;
    for (qsizetype end = std::min(pieceSize, text.size());; end = std::min(end + pieceSize, text.size())) {
        const auto settled = UnicodeText::settledGraphemes(QStringView(text).first(end).sliced(units));
        units += settled.lastStart;
        graphemes += settled.count;
        if (end == text.size())
            return graphemes + (units < end ? 1 : 0);
    }
}

}

// Clusters that a split can cut: a combining accent, a flag, a family
// joined by zero-width joiners, a skin tone, CR LF, a surrogate pair.
const QString mixedText = QString::fromUtf8("Cafe\xCC\x81 \xF0\x9F\x87\xBA\xF0\x9F\x87\xB8\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 "
                                            "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
                                            "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\r\n\xF0\x9D\x84\x9E end\n\n");
// ASCII alone, where only CR LF is a cluster of two.
const QString asciiText = QStringLiteral("a\r\nb\n\rc\r\r\n\nd\r");
// One cluster far longer than the number of clusters asked for.
const QString longClusterText = QStringLiteral("e") + QString(40, QChar(0x0301)) + QStringLiteral("xy");

TEST(UnicodeText, GraphemesCountedAsTextGrowsAreThoseOfTheWholeText)
{
    ASSERT_EQ(UnicodeText::graphemes(mixedText).size(), 19);
    ASSERT_EQ(UnicodeText::graphemes(asciiText).size(), 11);
    for (const QString& text : {mixedText, asciiText, longClusterText}) {
        const qsizetype whole = UnicodeText::graphemes(text).size();
        for (qsizetype pieceSize = 1; pieceSize <= text.size(); ++pieceSize)
            EXPECT_EQ(countedInPieces(text, pieceSize), whole) << qPrintable(text) << " in pieces of " << pieceSize;
    }
}

TEST(UnicodeText, TheFirstGraphemesAreThoseTheWholeTextSplitsInto)
{
    for (const QString& text : {mixedText, asciiText, longClusterText}) {
        const QList<QStringView> clusters = UnicodeText::graphemes(text);
        QString expected;
        for (qsizetype count = 0; count <= clusters.size() + 1; ++count) {
            EXPECT_EQ(UnicodeText::leftGraphemes(text, count), expected) << qPrintable(text) << " first " << count;
            if (count < clusters.size())
                expected += clusters[count];
        }
    }
}

TEST(UnicodeText, NoTextHasNoSettledGraphemes)
{
    const UnicodeText::SettledGraphemes settled = UnicodeText::settledGraphemes(QStringView());
    EXPECT_EQ(settled.count, 0);
    EXPECT_EQ(settled.lastStart, 0);
}
