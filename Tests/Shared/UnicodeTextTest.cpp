#include "Shared/UnicodeText.h"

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

namespace {

// Text outside the basic plane beside Indic, Thai and Khmer letters, where
// Qt's own boundaries fall between the halves of a code point.
const QStringList scriptMixTexts = {
    QString::fromUtf8("😀नमस्ते"),
    QString::fromUtf8("สวัสดี😀"),
    QString::fromUtf8("👍🏽क"),
    QString::fromUtf8("🇮🇳भारत"),
    QString::fromUtf8("नमस्ते! 😀 आप कैसे हैं?"),
    QString::fromUtf8("I ❤️ हिंदी 🇮🇳!"),
    QString::fromUtf8("សួស្តី 😀 ok"),
};

bool cutsAPair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

}

TEST(UnicodeText, NoClusterEndsBetweenTheHalvesOfACodePoint)
{
    for (const QString& text : scriptMixTexts) {
        // Every text the stream had so far, the whole one last.
        for (qsizetype end = 1; end <= text.size(); ++end) {
            const QStringView sofar = QStringView(text).first(end);
            qsizetype at = 0;
            for (const QStringView cluster : UnicodeText::graphemes(sofar)) {
                at += cluster.size();
                EXPECT_FALSE(cutsAPair(sofar, at)) << text.toStdString() << " up to " << end << ", cut at " << at;
            }
            EXPECT_FALSE(cutsAPair(sofar, UnicodeText::settledGraphemes(sofar).lastStart)) << text.toStdString();
        }
        for (qsizetype count = 1; count <= text.size(); ++count) {
            const QString left = UnicodeText::leftGraphemes(text, count);
            EXPECT_TRUE(text.startsWith(left));
            EXPECT_FALSE(cutsAPair(text, left.size())) << text.toStdString() << " first " << count;
        }
    }
}
