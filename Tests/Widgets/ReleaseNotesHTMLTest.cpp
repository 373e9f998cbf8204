/*
 * Checks how release notes text is turned into an ordered list of blocks, each either Markdown
 * text or a row of images. The table cases pass raw notes to blocks() and compare the whole list,
 * so the order, number and content of the blocks must all match. The remaining tests call entity
 * decoding, attribute parsing, image extraction and block ids directly, which pins down details
 * the table shows only in combination.
 */
#include "Widgets/ReleaseNotesHTML.h"

#include <gtest/gtest.h>

namespace {

using Kind = ReleaseNotesBlock::Kind;

ReleaseNotesBlock md(const char* text)
{
    return ReleaseNotesBlock::text(QString::fromUtf8(text));
}

// Each URL goes through QUrl here, so expected images hold parsed URLs rather than raw source
// text.
ReleaseNotesBlock images(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QList<ReleaseNotesImage> result;
    for (const auto& [url, alt] : list)
        result.append({QUrl(QString::fromUtf8(url)), QString::fromUtf8(alt)});
    return ReleaseNotesBlock::imageRow(result);
}

// The name becomes the suffix of the generated test name, so it must be unique in the table and
// use only characters GoogleTest accepts there.
struct NotesCase {
    const char* name;
    const char* notes;
    QList<ReleaseNotesBlock> expected;
};

class ReleaseNotesBlocks : public testing::TestWithParam<NotesCase> {};

TEST_P(ReleaseNotesBlocks, SplitsImageParagraphsOutOfTheText)
{
    EXPECT_EQ(ReleaseNotesHTML::blocks(QString::fromUtf8(GetParam().notes)), GetParam().expected);
}

// A paragraph becomes an image row when it holds just img tags and at least one gives a usable
// source. Other text, a link around the image or an unquoted src keeps it as Markdown. In
// "noUsableSourceKeepsTheParagraph" the paragraph is still cut out as its own block, giving three
// blocks instead of one. Whitespace around text is trimmed, and a gap of pure whitespace yields no
// block.
INSTANTIATE_TEST_SUITE_P(
    Table, ReleaseNotesBlocks,
    testing::Values(
        NotesCase{"blank", " \n\t ", {}},
        NotesCase{"plainMarkdown", "\n## Fixes\n- one\n", {md("## Fixes\n- one")}},
        NotesCase{"twoImagesBetweenText",
                  "First line\n\n<p align=\"center\"><img src=\"https://x.test/a.png\" alt=\"A shot\"> "
                  "<img src='https://x.test/b.png'></p>\n\nSecond line",
                  {md("First line"), images({{"https://x.test/a.png", "A shot"}, {"https://x.test/b.png", ""}}),
                   md("Second line")}},
        NotesCase{"paragraphsAtBothEnds",
                  "<p><img src=\"https://x.test/a.png\"></p>\n \n<P><IMG SRC=\"https://x.test/b.png\"/></P>",
                  {images({{"https://x.test/a.png", ""}}), images({{"https://x.test/b.png", ""}})}},
        NotesCase{"textInsideParagraphIsNotAnImageParagraph",
                  "<p>Look <img src=\"https://x.test/a.png\"></p>",
                  {md("<p>Look <img src=\"https://x.test/a.png\"></p>")}},
        NotesCase{"linkAroundImageStaysMarkdown",
                  "<p><a href=\"https://x.test\"><img src=\"https://x.test/a.png\"></a></p>",
                  {md("<p><a href=\"https://x.test\"><img src=\"https://x.test/a.png\"></a></p>")}},
        NotesCase{"preIsNoParagraph", "<pre><img src=\"https://x.test/a.png\"></pre>",
                  {md("<pre><img src=\"https://x.test/a.png\"></pre>")}},
        NotesCase{"noUsableSourceKeepsTheParagraph",
                  "Before\n<p><img alt=\"x\"><img src=\"\"></p>\nAfter",
                  {md("Before"), md("<p><img alt=\"x\"><img src=\"\"></p>"), md("After")}},
        NotesCase{"entitiesInAttributes",
                  "<p><img src=\"https://x.test/a.png?w=1&amp;h=2\" alt=\"Tom &amp; &quot;Jerry&quot; &#x1F600;\"></p>",
                  {images({{"https://x.test/a.png?w=1&h=2", "Tom & \"Jerry\" \U0001F600"}})}},
        NotesCase{"lastOfTwoSourcesWins", "<p><img src=\"https://x.test/1.png\" SRC=\"https://x.test/2.png\"></p>",
                  {images({{"https://x.test/2.png", ""}})}},
        NotesCase{"nestedQuotesEndAtTheMatchingQuote",
                  "<p><img src=\"https://x.test/a.png\" alt='say \"hi\"'></p>",
                  {images({{"https://x.test/a.png", "say \"hi\""}})}},
        NotesCase{"unquotedSourceGivesNoImage", "<p><img src=https://x.test/a.png></p>",
                  {md("<p><img src=https://x.test/a.png></p>")}}),
    [](const testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.name); });

TEST(ReleaseNotesHTML, DecodesWellFormedReferencesAndLeavesTheRest)
{
    // Decoding is a single pass: "&amp;amp;" gives "&amp;" and is not decoded again to "&". Zero,
    // the surrogate D800 and 110000, one past the last code point, each become U+FFFD, while
    // malformed or unknown references stay as typed.
    const std::pair<const char*, const char*> cases[] = {
        {"a &amp; b", "a & b"},
        {"&lt;tag&gt; &#65;&#x42;&#X43;", "<tag> ABC"},
        {"&amp;amp;", "&amp;"},
        {"broken &amp no semicolon", "broken &amp no semicolon"},
        {"&unknownname; stays", "&unknownname; stays"},
        {"&#0; &#xD800; &#x110000;", "\uFFFD \uFFFD \uFFFD"},
        {"& alone, &; and &#;", "& alone, &; and &#;"},
        {"caf&eacute; &mdash; &rsaquo;", "caf\u00e9 \u2014 \u203A"},
    };
    // All rows share one test, so the raw input is streamed to show which row failed.
    for (const auto& [raw, decoded] : cases)
        EXPECT_EQ(ReleaseNotesHTML::decodeHTMLEntities(QString::fromUtf8(raw)), QString::fromUtf8(decoded)) << raw;
}

TEST(ReleaseNotesHTML, AttributesAreQuotedAndKeyedInLowerCase)
{
    // Spaces around the equals sign are accepted, but the unquoted width and the title whose value
    // spans a line break are dropped.
    const QHash<QString, QString> attrs =
        ReleaseNotesHTML::attributes(" SRC=\"a.png\" Alt = 'x &amp; y' width=300 data-x=\"\" title=\"two\nlines\" /");
    EXPECT_EQ(attrs.value("src"), "a.png");
    EXPECT_EQ(attrs.value("alt"), "x &amp; y"); // raw, decoded only when an image is built
    // value() would return an empty string for a missing key too, so contains() is needed to prove
    // the empty attribute was kept.
    EXPECT_TRUE(attrs.contains("data-x"));
    EXPECT_FALSE(attrs.contains("width"));
    EXPECT_FALSE(attrs.contains("title"));
}

TEST(ReleaseNotesHTML, ImagesKeepRelativeAndOtherSchemeSourcesForTheViewToRefuse)
{
    // Extraction does not filter by scheme, so code that loads these images has to check the URL
    // itself.
    const QList<ReleaseNotesImage> found = ReleaseNotesHTML::extractImages(
        "<img src=\"shots/a b.png\"> <img src=\"file:///etc/passwd\"> <img src=\"javascript:alert(1)\">");
    // Stops the test here on a wrong count, because the indexing below would run out of range.
    ASSERT_EQ(found.size(), 3);
    EXPECT_TRUE(found[0].url.isRelative());
    EXPECT_EQ(found[0].url.toString(QUrl::FullyEncoded), "shots/a%20b.png");
    EXPECT_EQ(found[1].url.scheme(), "file");
    EXPECT_EQ(found[2].url.scheme(), "javascript");
}

TEST(ReleaseNotesBlock, IdentityFollowsContent)
{
    EXPECT_EQ(md("same").id(), md("same").id());
    EXPECT_NE(md("same").id(), md("other").id());
    EXPECT_TRUE(md("x").id().startsWith("markdown:"));
    // Alt text is part of the id, so changing it alone changes the block's identity; an empty alt
    // leaves a trailing colon.
    EXPECT_EQ(images({{"https://x.test/a.png", "A"}, {"https://x.test/b.png", ""}}).id(),
              "images:https://x.test/a.png:A,https://x.test/b.png:");
}

}
