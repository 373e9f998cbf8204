// Characters as the user counts them: texts whose clusters a finder without
// the full rules splits, and the cuts that must not keep half a character.
#include "Shared/UnicodeText.h"

#include <gtest/gtest.h>

namespace {

QStringList clustersOf(const QString& text)
{
    // Each cluster is copied out of its view, so the result compares directly with the expected
    // list and prints readably on failure.
    QStringList clusters;
    for (const QStringView cluster : UnicodeText::graphemes(text))
        clusters << cluster.toString();
    return clusters;
}

struct ClusterCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    QString text;
    QStringList clusters;
};

void PrintTo(const ClusterCase& row, std::ostream* out) { *out << row.name; }

class GraphemeClusters : public testing::TestWithParam<ClusterCase> {};

TEST_P(GraphemeClusters, SplitsAsTheUserReads)
{
    EXPECT_EQ(clustersOf(GetParam().text), GetParam().clusters);
    // The reported size is checked apart from the iteration above, since callers may count
    // clusters without walking them.
    EXPECT_EQ(UnicodeText::graphemes(GetParam().text).size(), GetParam().clusters.size());
}

// The Hindi word is five code points but two clusters: the first takes a consonant and two marks,
// the second a consonant and one mark. The flag is two code points, or four UTF-16 units, and
// still one cluster.
INSTANTIATE_TEST_SUITE_P(
    Texts, GraphemeClusters,
    testing::Values(
        ClusterCase{"FlagAfterDevanagari", QString::fromUtf8("I ❤️ हिंदी 🇮🇳!"),
                    {"I", " ", QString::fromUtf8("❤️"), " ", QString::fromUtf8("हिं"), QString::fromUtf8("दी"), " ",
                     QString::fromUtf8("🇮🇳"), "!"}},
        ClusterCase{"SkinToneBeforeDevanagari", QString::fromUtf8("👍🏽क"), {QString::fromUtf8("👍🏽"), QString::fromUtf8("क")}},
        ClusterCase{"JoinedSequenceBeforeDevanagari", QString::fromUtf8("👩‍💻हिंदी"),
                    {QString::fromUtf8("👩‍💻"), QString::fromUtf8("हिं"), QString::fromUtf8("दी")}},
        ClusterCase{"SpacingMark", QString::fromUtf8("कः ok"), {QString::fromUtf8("कः"), " ", "o", "k"}},
        ClusterCase{"ThaiBesideEmoji", QString::fromUtf8("สวัสดี😀"),
                    {QString::fromUtf8("ส"), QString::fromUtf8("วั"), QString::fromUtf8("ส"), QString::fromUtf8("ดี"),
                     QString::fromUtf8("😀")}}),
    [](const testing::TestParamInfo<ClusterCase>& info) { return info.param.name; });

struct CutCase {
    const char* name;
    QString text;
    // Counted in clusters, not in UTF-16 units.
    qsizetype count;
    QString kept;
};

void PrintTo(const CutCase& row, std::ostream* out) { *out << row.name; }

class GraphemeCuts : public testing::TestWithParam<CutCase> {};

TEST_P(GraphemeCuts, KeepWholeCharacters)
{
    // Every text in the table has more clusters than its count, so each case really cuts.
    EXPECT_EQ(UnicodeText::leftGraphemes(GetParam().text, GetParam().count), GetParam().kept);
}

// In TrayRowFlag, 56 letters, one Hindi cluster, a space and the flag make 59 clusters, though
// they take 56 + 2 + 1 + 4 = 63 UTF-16 units; a cut by units would lose the flag. ClipboardFlag
// reaches 4000 the same way, as 3997 + 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, GraphemeCuts,
    testing::Values(
        // The tray's 60-character cut keeps 59 and adds the ellipsis.
        CutCase{"TrayRowFlag", QString(56, u'x') + QString::fromUtf8("हि 🇮🇳 abcdef"), 59,
                QString(56, u'x') + QString::fromUtf8("हि 🇮🇳")},
        CutCase{"ClipboardFlag", QString(3997, u'x') + QString::fromUtf8("हि 🇮🇳 abc"), 4000,
                QString(3997, u'x') + QString::fromUtf8("हि 🇮🇳")},
        CutCase{"SkinTone", QString::fromUtf8("👍🏽क"), 1, QString::fromUtf8("👍🏽")},
        CutCase{"JoinedSequence", QString::fromUtf8("👩‍💻हिंदी"), 2, QString::fromUtf8("👩‍💻हिं")},
        CutCase{"SpacingMark", QString::fromUtf8("कःख"), 1, QString::fromUtf8("कः")}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

}
