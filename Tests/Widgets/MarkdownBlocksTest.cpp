#include "Widgets/MarkdownBlocks.h"
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownView.h"

#include <QCoreApplication>
#include <QTextDocument>

#include <cmark-gfm.h>

#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

namespace {

// What answers hold, with the constructs that reshape a block as text arrives:
// setext headings, tables that take a paragraph's last line, lists that go on
// after a blank line or become loose, fences left open for a while, quotes
// with code, raw HTML, and text outside the basic plane.
QString answer(int sections)
{
    QString text;
    for (int section = 1; section <= sections; ++section)
        text += QStringLiteral(
                    "### Section %1\n\n"
                    "A paragraph about **part %1** with `code`, a [link](https://example.test/%1) and \u00e9t\u00e9 \U0001F600.\n"
                    "| key | value |\n|---|---|\n| a | %1 |\n\n"
                    "Title %1\n=======\n\n"
                    "- one\n- two\n\n- three, now loose\n\n"
                    "1. first\n2. second\n\n"
                    "> A quote\n> ```sh\n> make %1\n> ```\n\n"
                    "```python\ndef part_%1():\n\n    return %1\n```\n\n"
                    "<div>raw <b>html</b></div>\n\n"
                    "    indented code %1\n\n"
                    "---\n\n")
                    .arg(section);
    return text;
}

struct ParsedBlock {
    int kind = 0;
    QByteArray source;
    QByteArray html;
    bool operator==(const ParsedBlock&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ParsedBlock& block)
{
    return out << block.kind << " [" << block.source.toStdString() << "] " << block.html.toStdString();
}

// Each block's kind, source and what it parses into.
QList<ParsedBlock> parsed(const MarkdownBlocks& blocks)
{
    QList<ParsedBlock> list;
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        // A released block has no parse to show.
        cmark_node* node = blocks.blocks()[index].node;
        char* html = node ? cmark_render_html(node, CMARK_OPT_DEFAULT, nullptr) : nullptr;
        list.append({blocks.blocks()[index].kind, blocks.source(index).toByteArray(), QByteArray(html)});
        std::free(html);
    }
    return list;
}

QList<ParsedBlock> parsedWhole(const QString& text)
{
    MarkdownBlocks whole;
    whole.set(text);
    return parsed(whole);
}

// What each text of the view shows, formats and links included, in no particular order.
QStringList documents(const MarkdownView& view)
{
    QStringList html;
    for (const MarkdownBlockView* block : view.findChildren<MarkdownBlockView*>())
        if (!block->isHidden())
            html << block->document()->toHtml();
    html.sort();
    return html;
}

void finishBuilding(MarkdownView& view)
{
    while (view.isBuilding())
        QCoreApplication::processEvents();
}

// Pieces as a stream brings them: the sizes go round this list.
class SplitStream : public testing::TestWithParam<std::vector<int>> {};

}

TEST_P(SplitStream, AppendedPiecesParseIntoTheBlocksOfTheWholeText)
{
    const QString text = answer(6);
    const std::vector<int>& sizes = GetParam();
    MarkdownBlocks streamed;
    streamed.set(QString());
    qsizetype at = 0;
    for (std::size_t piece = 0; at < text.size(); ++piece) {
        const qsizetype size = std::min<qsizetype>(sizes[piece % sizes.size()], text.size() - at);
        const qsizetype changed = streamed.append(QStringView(text).sliced(at, size));
        at += size;
        EXPECT_LE(changed, streamed.size());
        // A piece may end inside a pair of surrogates: the whole text is the one up to the pair.
        const qsizetype complete = text[at - 1].isHighSurrogate() ? at - 1 : at;
        const QList<ParsedBlock> expected = parsedWhole(text.left(complete));
        const QList<ParsedBlock> got = parsed(streamed);
        ASSERT_EQ(got.size(), expected.size()) << "after " << at << " characters";
        for (qsizetype index = 0; index < got.size(); ++index)
            ASSERT_EQ(got[index], expected[index]) << "block " << index << " after " << at << " characters";
    }
    EXPECT_EQ(QString::fromUtf8(streamed.utf8()), text);
}

TEST_P(SplitStream, AnAppendedAnswerShowsWhatTheWholeAnswerShows)
{
    const QString text = answer(8);
    const std::vector<int>& sizes = GetParam();
    MarkdownView streamed;
    streamed.setOpensLinks(false);
    streamed.resize(500, 400);
    streamed.show();
    qsizetype at = 0;
    for (std::size_t piece = 0; at < text.size(); ++piece) {
        const qsizetype size = std::min<qsizetype>(sizes[piece % sizes.size()], text.size() - at);
        streamed.appendMarkdown(QStringView(text).sliced(at, size));
        at += size;
        if (piece % 5 == 0)
            QCoreApplication::processEvents();
    }
    finishBuilding(streamed);
    MarkdownView whole;
    whole.setOpensLinks(false);
    whole.setMarkdown(text);
    EXPECT_EQ(streamed.blockCount(), whole.blockCount());
    EXPECT_EQ(streamed.plainText().toStdString(), whole.plainText().toStdString());
    EXPECT_EQ(documents(streamed), documents(whole));
}

INSTANTIATE_TEST_SUITE_P(MarkdownBlocks, SplitStream,
                         testing::Values(std::vector<int>{1}, std::vector<int>{7}, std::vector<int>{24},
                                         std::vector<int>{3, 50, 1, 17, 160}, std::vector<int>{4096}));

TEST(MarkdownBlocks, AReferenceDefinitionReachesBackToTheBlocksBeforeIt)
{
    const QString start = QStringLiteral("See [the site][ref].\n\nMore.\n\nAnd more.\n\n");
    MarkdownBlocks blocks;
    blocks.set(start);
    EXPECT_EQ(blocks.append(QStringLiteral("Still more.\n\n")), 3) << "only the new block is new";
    EXPECT_EQ(blocks.append(QStringLiteral("[ref]: https://a.test/\n")), 0) << "the first block links now";
    EXPECT_EQ(parsed(blocks), parsedWhole(start + QStringLiteral("Still more.\n\n[ref]: https://a.test/\n")));
}

TEST(MarkdownBlocks, ATextThatDoesNotGoOnFromTheLastStartsOver)
{
    MarkdownBlocks blocks;
    blocks.set(QStringLiteral("One.\n\nTwo.\n\nThree.\n\nFour"));
    EXPECT_EQ(blocks.set(QStringLiteral("One.\n\nTwo.\n\nThree.\n\nFour and five.")), 3);
    EXPECT_EQ(blocks.set(QStringLiteral("Other.")), 0);
    EXPECT_EQ(parsed(blocks), parsedWhole(QStringLiteral("Other.")));
}

TEST(MarkdownView, AnAppendedLongTextIsBuiltOverLaterPassesOfTheEventLoop)
{
    MarkdownView view;
    view.resize(500, 400);
    view.show();
    const QString text = answer(200);
    view.appendMarkdown(text);
    EXPECT_TRUE(view.isBuilding()) << "nothing is built until the event loop runs";
    EXPECT_EQ(view.blockCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isBuilding()) << "one pass builds a slice of the blocks, not all " ;
    EXPECT_GT(view.blockCount(), 0);
    finishBuilding(view);
    MarkdownView whole;
    whole.setMarkdown(text);
    EXPECT_EQ(view.blockCount(), whole.blockCount());
    EXPECT_EQ(view.plainText(), whole.plainText());
}

TEST(MarkdownBlocks, TextParsedAPartAtATimeParsesAsTheWholeTextSoFar)
{
    const QString text = answer(4);
    for (const qsizetype most : {1, 5, 64, 700}) {
        MarkdownBlocks blocks;
        blocks.set(QString());
        blocks.append(text, most);
        while (blocks.waitingSize() > 0) {
            // A part ends at a line's end or, in a long line, never inside a character.
            const QString sofar = QString::fromUtf8(blocks.utf8());
            ASSERT_EQ(sofar.toUtf8(), blocks.utf8()) << "a part cut a character, at most " << most;
            ASSERT_EQ(parsed(blocks), parsedWhole(sofar)) << "at most " << most << ", after " << sofar.size();
            blocks.parseWaiting(most);
        }
        EXPECT_EQ(parsed(blocks), parsedWhole(text)) << "at most " << most;
    }
}

TEST(MarkdownBlocks, ReleasedBlocksParseAgainAsTheyDidInTheWholeText)
{
    const QString text = answer(6);
    const QList<ParsedBlock> whole = parsedWhole(text);
    for (const qsizetype run : {1, 3, 24}) {
        MarkdownBlocks blocks;
        blocks.set(text);
        for (qsizetype index = 0; index < blocks.size(); ++index)
            blocks.release(index);
        for (qsizetype first = 0; first < blocks.size(); first += run) {
            const qsizetype end = std::min(blocks.size(), first + run);
            ASSERT_TRUE(blocks.reload(first, end)) << "blocks " << first << " to " << end;
            const QList<ParsedBlock> again = parsed(blocks).sliced(first, end - first);
            ASSERT_EQ(again, whole.sliced(first, end - first)) << "blocks " << first << " to " << end;
            for (qsizetype index = first; index < end; ++index)
                blocks.release(index);
        }
    }
}

namespace {

// Texts whose blocks the parser's own line counts place wrongly (setext
// headings, HTML blocks, a paragraph of several lines that a table takes its
// header row from), and link reference definitions that reach back from a
// quote, a list item, an escaped bracket or a label over two lines.
const QStringList reshapingTexts = {
    QStringLiteral("Summary\n---\nThe build passed and all tests ran green.\n\nDetails follow here.\n\nEnd of the report."),
    QStringLiteral("Summary\n---\nThe build passed.\n\nDetails follow.\n\nEnd."),
    QStringLiteral("Title\n=====\nBody text here.\n\nMore."),
    QStringLiteral("Note\n---\n```\ncode\n```\n\nafter"),
    QStringLiteral("# Plan\n\nStep one\n---\nStep two\n---\nStep three\n---\nDone."),
    QStringLiteral("First line\nsecond line\nthird line\n| a | b |\n|---|---|\n| 1 | 2 |\n\nAfter."),
    QStringLiteral("<div>\nblock\n</div>\nText after.\n\n<!-- note -->\nMore text.\n\nEnd."),
    QStringLiteral("See [the docs].\n\nx\n\ny\n\n> [the docs]: https://example.com"),
    QStringLiteral("See [foo].\n\nx\n\n- [foo]: /url"),
    QStringLiteral("See [a\\]b].\n\nx\n\ny\n\n[a\\]b]: /url"),
    QStringLiteral("See [the docs].\n\nx\n\ny\n\n[the\ndocs]: https://example.com"),
    // A table whose header row is indented as far as code: in the whole text
    // that row goes on from the paragraph before it.
    QStringLiteral("Intro:\n    Name | Size\n--- | ---\nx | 1\n\nAfter.\n"),
    QStringLiteral("Intro:\n\tName | Size\n--- | ---\nx | 1\n\nAfter.\n"),
    QStringLiteral("Text before\n    | a | b |\n| - | - |\n| 1 | 2 |\n"),
    QStringLiteral("Text before\n\t| a | b |\n| - | - |\n| 1 | 2 |\n"),
    // Lines ended by a lone carriage return or by a pair, and lines of only a
    // vertical tab or a form feed, which are text, not blank.
    QStringLiteral("# x\r## y\n\ntext\n"),
    QStringLiteral("One\r\ntwo\r\n\r\n# Three\r\n\r\nfour\rfive\r\r- six\r"),
    QStringLiteral("\n\v\n\nfoo\n"),
    QStringLiteral("\n\f\n\nfoo\n\n\v\n"),
};

// The pieces of a text: at every split in two, and cut at random into pieces
// of one to eight characters.
QList<QList<QStringView>> splits(const QString& text)
{
    QList<QList<QStringView>> all;
    for (qsizetype at = 1; at < text.size(); ++at)
        all.append({QStringView(text).first(at), QStringView(text).sliced(at)});
    std::mt19937 random(66);
    std::uniform_int_distribution<qsizetype> size(1, 8);
    for (int round = 0; round < 300; ++round) {
        QList<QStringView> pieces;
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype take = std::min(size(random), text.size() - at);
            pieces.append(QStringView(text).sliced(at, take));
            at += take;
        }
        all.append(pieces);
    }
    return all;
}

QByteArray html(cmark_node* node)
{
    char* rendered = node ? cmark_render_html(node, CMARK_OPT_DEFAULT, nullptr) : nullptr;
    QByteArray out(rendered);
    std::free(rendered);
    return out;
}

// The blocks' parses one after another, and the whole text's parse.
QByteArray wholeHtml(const QList<ParsedBlock>& blocks)
{
    QByteArray joined;
    for (const ParsedBlock& block : blocks)
        joined += block.html;
    return joined;
}

QByteArray cmarkHtml(const QString& text)
{
    const MarkdownTree tree(text.toUtf8());
    char* rendered = cmark_render_html(tree.root(), CMARK_OPT_DEFAULT, nullptr);
    QByteArray out(rendered);
    std::free(rendered);
    return out;
}

class ReshapingText : public testing::TestWithParam<QString> {};

}

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '[' << text.toStdString() << ']';
}

TEST_P(ReshapingText, AppendedInAnySplitItParsesAsTheWholeText)
{
    const QString& text = GetParam();
    const QList<ParsedBlock> whole = parsedWhole(text);
    // Each block of the whole text has lines of its own, in the order of the text.
    for (qsizetype index = 0; index < whole.size(); ++index) {
        const QByteArray& source = whole[index].source;
        EXPECT_TRUE(std::any_of(source.begin(), source.end(), [](char c) { return c != ' ' && c != '\t' && c != '\n'; }))
            << "block " << index << " has no text: " << whole[index];
    }
    EXPECT_EQ(wholeHtml(whole), cmarkHtml(text));
    for (const QList<QStringView>& pieces : splits(text)) {
        MarkdownBlocks streamed;
        streamed.set(QString());
        QString sofar;
        for (const QStringView piece : pieces) {
            streamed.append(piece);
            sofar += piece;
            ASSERT_EQ(parsed(streamed), parsedWhole(sofar)) << "after [" << sofar.toStdString() << "]";
        }
        // One released block parses again alone as it did in the whole text.
        for (qsizetype index = 0; index < streamed.size(); ++index)
            streamed.release(index);
        for (qsizetype index = 0; index < streamed.size(); ++index) {
            const QList<MarkdownBlocks::Block> again = streamed.parsedAgain(index, index + 1);
            ASSERT_EQ(again.size(), 1);
            EXPECT_EQ(html(again[0].node), whole[index].html) << "block " << index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MarkdownBlocks, ReshapingText, testing::ValuesIn(reshapingTexts));
