/*
 * Renders Markdown answers in a real view and inspects the resulting widgets: code blocks and
 * quotes with their copy buttons, headings, links and lists. Streaming is imitated by passing the
 * whole text so far to setMarkdown() again, and the tests then check which widgets survived and
 * that their content is current. Copy tests go through the system clipboard, so they share its
 * state. Helpers read link addresses, font sizes and text positions out of the text documents
 * behind the widgets.
 */
#include "AskAI/Views/AskAIBlockquote.h"
#include "AskAI/Views/AskAICodeBlock.h"
#include "AskAI/Views/AskAIMarkdown.h"

#include "Theme/Components/CopyIconButton.h"
#include "Theme/ThemeFont.h"
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownView.h"

#include <QPointer>
#include <QTextLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "WidgetClick.h"

#include <gtest/gtest.h>

namespace {

// Walks the text fragments of the block views' documents and collects the address of those that
// are links. A link whose words differ in format spans several fragments and would be listed once
// for each.
QStringList anchors(const MarkdownView& view)
{
    QStringList hrefs;
    for (const MarkdownBlockView* block : view.findChildren<MarkdownBlockView*>())
        for (QTextBlock b = block->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    hrefs << it.fragment().charFormat().anchorHref();
    return hrefs;
}

// The point size of the first character of the block that starts with `text`.
qreal sizeOf(const MarkdownView& view, const QString& text)
{
    for (const MarkdownBlockView* block : view.findChildren<MarkdownBlockView*>())
        for (QTextBlock b = block->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(text))
                return b.begin().fragment().charFormat().font().pixelSize() > 0
                           ? b.begin().fragment().charFormat().font().pixelSize()
                           : b.begin().fragment().charFormat().font().pointSizeF();
    return -1;
}

}

// The text after the opening fence is trimmed first, so blanks alone count as no language and give
// "text".
TEST(AskAICodeBlock, LanguageLabelFallsBackToText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "text"}, {"   ", "text"}, {"python", "python"}, {"  rust  ", "rust"}, {"\tjs\t", "js"}};
    for (const auto& [info, label] : cases)
        EXPECT_EQ(AskAICodeBlock::languageLabel(QString::fromUtf8(info)), QString::fromUtf8(label)) << info;
}

// Only line feeds at the very end go. "a  \n" keeps its two spaces, and "a\n b " is unchanged
// because it ends in a space. Code where trailing blanks matter is thus copied as written.
TEST(AskAICodeBlock, CopyValueLosesOnlyTrailingLineFeeds)
{
    const std::pair<const char*, const char*> cases[] = {
        {"let x = 1\n\n", "let x = 1"}, {"\n\n\n", ""}, {"a  \n", "a  "}, {"a\n b ", "a\n b "}, {"", ""}};
    for (const auto& [content, value] : cases)
        EXPECT_EQ(AskAICodeBlock::copyValue(QString::fromUtf8(content)), QString::fromUtf8(value)) << content;
}

TEST(AskAIMarkdown, CodeBlockCopyPutsTheCodeOnTheClipboard)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    // The spaces around "sh" and the two blank lines before the closing fence check that the label
    // is trimmed and the copied text loses its blank end. The second block has no language and
    // falls back to "text".
    view.setMarkdown(QStringLiteral("Run this:\n\n```  sh  \necho one\necho two\n\n\n```\n\n```\nplain\n```\n"));
    const auto blocks = view.findChildren<AskAICodeBlock*>();
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0]->language(), QStringLiteral("sh"));
    EXPECT_EQ(blocks[1]->language(), QStringLiteral("text"));
    // A known other value is put on the clipboard first, so text left there by another test can't
    // pass for a successful copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    clickWidget(blocks[0]->copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("echo one\necho two"));
    EXPECT_TRUE(blocks[0]->copyButton()->isCopied());
}

TEST(AskAIMarkdown, QuoteCopiesItsWordsWithoutMarkup)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    view.setMarkdown(QStringLiteral("> A **bold** claim, see [the docs](https://a.test/docs).\n"));
    const auto quotes = view.findChildren<AskAIBlockquote*>();
    ASSERT_EQ(quotes.size(), 1);
    clickWidget(quotes[0]->copyButton());
    // What is copied is the rendered text: the asterisks, the quote sign and the link's address
    // are gone, while the link's words stay.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A bold claim, see the docs."));
}

TEST(AskAIMarkdown, LongCodeLinesScrollInsteadOfWrapping)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    // 300 characters without a space can't be broken at a word and are far wider than the 400
    // pixels of the view.
    view.setMarkdown(QStringLiteral("```\n%1\n```\n").arg(QString(300, QLatin1Char('x'))));
    view.resize(400, 300);
    view.show();
    // Lets the pending layout run; before that the scroll range and the button's position aren't
    // final.
    QCoreApplication::processEvents();
    auto* block = view.findChild<AskAICodeBlock*>();
    ASSERT_TRUE(block);
    EXPECT_LE(block->width(), 400);
    // A range above zero means that the code is wider than its area and can be scrolled.
    EXPECT_GT(block->codeArea()->horizontalScrollBar()->maximum(), 0);
    // The button must lie outside the scrolled content. If it moved with the code, it would slide
    // away as soon as a long line is scrolled.
    const QRect copyBefore = block->copyButton()->geometry();
    block->codeArea()->horizontalScrollBar()->setValue(block->codeArea()->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(block->copyButton()->geometry(), copyBefore);
    // One line of code, not wrapped.
    auto* code = block->findChild<MarkdownBlockView*>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->document()->begin().layout()->lineCount(), 1);
}

TEST(AskAIMarkdown, HeadingsStepDownAndLevelFourIsNotLevelThree)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    view.setMarkdown(QStringLiteral("# One\n\n## Two\n\n### Three\n\n#### Four\n\nBody text"));
    // Sizes are looked up by the first word of each block, so no two blocks in the sample may
    // start alike.
    const qreal one = sizeOf(view, "One"), two = sizeOf(view, "Two"), three = sizeOf(view, "Three");
    const qreal four = sizeOf(view, "Four"), body = sizeOf(view, "Body");
    EXPECT_GT(one, two);
    EXPECT_GT(two, three);
    EXPECT_GT(three, four);
    // Holds while body text is set in points. With a pixel size, sizeOf() would return pixels, and
    // the two sides would no longer be in the same unit.
    EXPECT_EQ(body, themeFont(14).pointSizeF());
}

TEST(AskAIMarkdown, AnswersOpenOnlyWebAndMailLinksAndRenderNoHTMLOrImages)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    // Opening is switched off because a permitted address is clicked further down; that click is
    // then checked through linkActivated.
    view.setOpensLinks(false);
    view.setMarkdown(QStringLiteral(
        "[web](https://a.test/x) [plain](http://b.test) [mail](mailto:me@c.test) [script](javascript:alert(1)) "
        "[file](file:///etc/passwd) [app](vornapp://main) [data](data:text/html,hi)\n\n"
        "<img src=\"https://tracker.test/p.png\"> <b>bold</b> ![chart](https://x.test/c.png)\n\n"
        "> quoted [bad](file:///tmp/x)\n\n| a |\n|---|\n| [t](ftp://t.test) |\n"));
    // Three of the nine links remain, in document order. The script, file, app and data links lose
    // their address, and so do the file link in the quote and the ftp link in the table, so the
    // rule has to hold inside nested blocks too.
    EXPECT_EQ(anchors(view), (QStringList{"https://a.test/x", "http://b.test", "mailto:me@c.test"}));
    const QString text = view.plainText();
    // Tags are not shown as text either. Of the Markdown image, its alternative text "chart" is
    // left and its address isn't.
    EXPECT_FALSE(text.contains(QLatin1Char('<')));
    EXPECT_FALSE(text.contains(QStringLiteral("tracker.test")));
    EXPECT_FALSE(text.contains(QStringLiteral("x.test")));
    EXPECT_TRUE(text.contains(QStringLiteral("chart")));

    // A click that reaches the view with any other address is dropped.
    QList<QUrl> activated;
    QObject::connect(&view, &MarkdownView::linkActivated, [&](const QUrl& url) { activated << url; });
    auto* block = view.findChild<MarkdownBlockView*>();
    ASSERT_TRUE(block);
    // Sending the signal by hand skips the rendering, where such links were already removed. This
    // checks that the address is tested a second time at the click.
    emit block->linkClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit block->linkClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_EQ(activated.size(), 0);
    emit block->linkClicked(QUrl(QStringLiteral("https://a.test/x")));
    EXPECT_EQ(activated.size(), 1);
    // Nothing is ever loaded, whatever a document asks for.
    EXPECT_FALSE(block->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://x.test/c.png"))).isValid());
}

TEST(AskAIMarkdown, StreamingKeepsTheLeadingBlocks)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    view.setMarkdown(QStringLiteral("First paragraph.\n\n```py\nprint(1)\n```\n\nThird"));
    // Remembered to check below that the same widget is still in place, not an equal new one.
    const auto* code = view.findChild<AskAICodeBlock*>();
    view.setMarkdown(QStringLiteral("First paragraph.\n\n```py\nprint(1)\n```\n\nThird and more"));
    // Just the last paragraph differs between the two texts, so the paragraph and the code in
    // front of it are left alone.
    EXPECT_EQ(view.rebuiltBlockCount(), 1);
    EXPECT_EQ(view.findChild<AskAICodeBlock*>(), code);
}

TEST(AskAIMarkdown, ACodeBlockBeingWrittenKeepsItsWidgetWhileItsLanguageStays)
{
    // `start` is shown first, then `start` and `more` joined. `kept` says whether the code block
    // must be the same widget afterwards; the other fields describe the block at the end.
    struct Case {
        const char* start;
        const char* more;
        bool kept;
        const char* language;
        const char* copied;
    };
    // In the last row the fence line itself is unfinished: "py" grows into "python". The language
    // changes, so a new widget is expected there. In the other rows only code is added.
    const Case cases[] = {
        {"Intro.\n\n```py\nx = 1\n", "y = 2\nz = 3\n", true, "py", "x = 1\ny = 2\nz = 3"},
        {"Intro.\n\n```\nmake\n", "make install\n```\n", true, "text", "make\nmake install"},
        {"Intro.\n\n```py", "thon\nx = 1\n", false, "python", "x = 1"},
    };
    for (const Case& c : cases) {
        MarkdownView view(AskAIMarkdown::answerTheme());
        view.resize(500, 400);
        view.show();
        const QString start = QString::fromUtf8(c.start);
        view.setMarkdown(start);
        QCoreApplication::processEvents();
        // A QPointer turns null when the widget is deleted, so a new block that happens to get the
        // same address isn't mistaken for the old one.
        const QPointer<AskAICodeBlock> before = view.findChild<AskAICodeBlock*>();
        ASSERT_TRUE(before) << c.start;
        // Read now, as the block may no longer exist after the next setMarkdown().
        const int heightBefore = before->sizeHint().height();
        view.setMarkdown(start + QString::fromUtf8(c.more));
        QCoreApplication::processEvents();
        const auto blocks = view.findChildren<AskAICodeBlock*>();
        ASSERT_EQ(blocks.size(), 1) << c.start;
        AskAICodeBlock* after = blocks.first();
        EXPECT_EQ(after == before.data(), c.kept) << c.start;
        EXPECT_EQ(after->language(), QString::fromUtf8(c.language)) << c.start;
        // What it shows, how tall it is and what its button copies are the new code's.
        const QString copied = QString::fromUtf8(c.copied);
        EXPECT_EQ(after->findChild<MarkdownBlockView*>()->document()->toPlainText(), copied) << c.start;
        // A line feed separates two lines, so there is one line more than there are line feeds: "x
        // = 1\ny = 2\nz = 3" has two and makes three.
        const int lines = int(copied.count(QLatin1Char('\n'))) + 1;
        EXPECT_EQ(after->findChild<MarkdownBlockView*>()->document()->blockCount(), lines) << c.start;
        // A block that was replaced has no earlier height worth comparing; in the third row the
        // first one held no code yet.
        if (c.kept) {
            EXPECT_GT(after->sizeHint().height(), heightBefore) << c.start;
        }
        // The area must be at least as tall as the text in it, or a reused block that failed to
        // grow would hide its new lines.
        EXPECT_GE(after->codeArea()->height(), after->findChild<MarkdownBlockView*>()->height()) << c.start;
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        clickWidget(after->copyButton());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), copied) << c.start;
    }
}

namespace {

// The view holding `text` and where its text starts, in the view's coordinates.
std::pair<const MarkdownBlockView*, int> textStart(const MarkdownView& view, const QString& text)
{
    // Takes the first visible block that starts with the text, so the searched words must be
    // unique at the start of a block. If none matches, the result is a null view and -1, which
    // callers check through the pointer.
    for (const MarkdownBlockView* block : view.findChildren<MarkdownBlockView*>())
        for (QTextBlock b = block->document()->begin(); b.isValid(); b = b.next())
            if (b.isVisible() && b.text().startsWith(text)) {
                QTextCursor at(b);
                // The cursor at the start of the block stands where its first character is drawn,
                // after any list indent. Mapping to the outer view makes positions from different
                // block widgets comparable.
                return {block, block->mapTo(&view, block->cursorRect(at).topLeft()).x()};
            }
    return {nullptr, -1};
}

// Puts code in three places: in a numbered item, in a bullet nested in an item, and in a quote.
// The first code ends in a blank line and is followed by another paragraph of the same item; the
// second has no language.
const QString nestedAnswer = QStringLiteral(
    "Steps:\n\n1. Install:\n\n   ```bash\n   sudo apt install cmake\n   ninja --version\n\n   ```\n\n   Then check.\n\n"
    "2. Build it [here](https://a.test/b).\n   - inner\n\n     ```\n     make\n     ```\n3. Done.\n\n> Quoted:\n>\n> ```json\n> {}\n> ```\n");

}

TEST(AskAIMarkdown, CodeInsideAListItemGetsTheCodeBlockSetInWithTheItemsText)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    view.setOpensLinks(false);
    view.setMarkdown(nestedAnswer);
    // As tall as the content needs at this width, so positions are read from a fully laid out
    // view.
    view.resize(600, view.heightForWidth(600));
    view.show();
    QCoreApplication::processEvents();

    const auto blocks = view.findChildren<AskAICodeBlock*>();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0]->language(), QStringLiteral("bash"));
    EXPECT_EQ(blocks[1]->language(), QStringLiteral("text"));
    EXPECT_EQ(blocks[2]->language(), QStringLiteral("json"));
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    clickWidget(blocks[0]->copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo apt install cmake\nninja --version"));

    // Each block starts where the text of its item starts, and keeps to the view's width.
    const auto [install, installLeft] = textStart(view, QStringLiteral("Install:"));
    const auto [inner, innerLeft] = textStart(view, QStringLiteral("inner"));
    ASSERT_TRUE(install && inner);
    // The item's text is set in from the edge and the nested bullet's text further still. Without
    // this, the alignment checks below could pass with everything at the left edge.
    EXPECT_GT(installLeft, 0);
    EXPECT_GT(innerLeft, installLeft);
    // One pixel of tolerance, because text positions are rounded to whole pixels.
    EXPECT_NEAR(blocks[0]->mapTo(&view, QPoint()).x(), installLeft, 1);
    EXPECT_NEAR(blocks[1]->mapTo(&view, QPoint()).x(), innerLeft, 1);
    // Moving the block to the right must make it narrower by the same amount, so that its right
    // edge still meets the view's.
    EXPECT_EQ(blocks[0]->mapTo(&view, QPoint()).x() + blocks[0]->width(), view.width());
    EXPECT_GT(blocks[0]->y(), install->y()) << "under the item's first line";
    // A paragraph after the code lines up with the item's text too.
    EXPECT_EQ(textStart(view, QStringLiteral("Then check.")).second, installLeft);

    // The list goes on after a code block: numbers run on and links still work.
    const auto [two, twoLeft] = textStart(view, QStringLiteral("Build it"));
    ASSERT_TRUE(two);
    EXPECT_EQ(twoLeft, installLeft);
    // The cursor from find() has its position at the end of the match, which is still inside the
    // item's block, so findBlock() gives the item itself.
    const QTextBlock second = two->document()->findBlock(two->document()->find(QStringLiteral("Build it")).position());
    ASSERT_TRUE(second.textList());
    // The number must run on although code stands between the items; a list begun afresh after the
    // code would show "1." here.
    EXPECT_EQ(second.textList()->itemText(second), QStringLiteral("2."));
    const auto [three, threeLeft] = textStart(view, QStringLiteral("Done."));
    const QTextBlock third = three->document()->findBlock(three->document()->find(QStringLiteral("Done.")).position());
    ASSERT_TRUE(third.textList());
    EXPECT_EQ(third.textList()->itemText(third), QStringLiteral("3."));
    // A single entry shows that the link after the code is still a link and that the item wasn't
    // rendered twice.
    EXPECT_EQ(anchors(view), QStringList{"https://a.test/b"});

    // The words of the whole answer, each code once and without its blank end.
    EXPECT_EQ(view.plainText().toStdString(),
              QStringLiteral("Steps:\n\nInstall:\nsudo apt install cmake\nninja --version\nThen check.\nBuild it here.\ninner\nmake\n"
                             "Done.\n\nQuoted:\n{}").toStdString());
}

TEST(AskAIMarkdown, LongLinesOfCodeInAListItemScrollInsideTheItem)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    view.setMarkdown(QStringLiteral("- Run:\n\n  ```\n  %1\n  ```\n").arg(QString(300, QLatin1Char('x'))));
    view.resize(400, 300);
    view.show();
    QCoreApplication::processEvents();
    auto* block = view.findChild<AskAICodeBlock*>();
    ASSERT_TRUE(block);
    // The left edge is set in by the item's indent, yet the right edge stays at 400. The long line
    // must not push the block wider than the view.
    EXPECT_EQ(block->mapTo(&view, QPoint()).x() + block->width(), 400);
    EXPECT_GT(block->codeArea()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(block->findChild<MarkdownBlockView*>()->document()->begin().layout()->lineCount(), 1);
}

TEST(AskAIMarkdown, AListGrowingAfterItsCodeKeepsItsCodeBlocks)
{
    MarkdownView view(AskAIMarkdown::answerTheme());
    const QString start = QStringLiteral("Intro.\n\n- one\n\n  ```py\n  x = 1\n  ```\n- two");
    view.setMarkdown(start);
    // Becomes null if the block is deleted, which the check after the update relies on.
    const QPointer<AskAICodeBlock> code = view.findChild<AskAICodeBlock*>();
    ASSERT_TRUE(code);
    // Changes the last item and adds another, both behind the code. The code itself is the same in
    // both texts.
    view.setMarkdown(start + QStringLiteral(" and more\n- three"));
    // One rebuild is counted for the changed end of the list, yet the code block in that same list
    // has to outlive it.
    EXPECT_EQ(view.rebuiltBlockCount(), 1);
    ASSERT_TRUE(code) << "not built again";
    // Comparing the whole list of blocks also rules out a second copy beside the kept one.
    EXPECT_EQ(view.findChildren<AskAICodeBlock*>(), QList<AskAICodeBlock*>{code.data()});
    EXPECT_EQ(view.plainText(), QStringLiteral("Intro.\n\none\nx = 1\ntwo and more\nthree"));
}

TEST(AskAIMarkdown, AFenceOpenedInAListItemWhileStreamingEndsAsOneCodeBlock)
{
    const QString text = QStringLiteral("Do this:\n\n- First run:\n\n  ```sh\n  make\n\n  make install\n  ```\n\n  Then check.\n- Next.\n");
    MarkdownView streamed(AskAIMarkdown::answerTheme());
    streamed.resize(500, 400);
    streamed.show();
    // Feeds one more character each time, so the view passes through every half-written state: a
    // lone backtick, an unfinished "sh", a blank line inside open code and a closing fence with
    // one or two backticks.
    for (qsizetype end = 1; end <= text.size(); ++end) {
        streamed.setMarkdown(text.left(end));
        QCoreApplication::processEvents();
        // An assertion that ends the test at the first bad prefix, so the message names the length
        // at which a second block appeared.
        ASSERT_LE(streamed.findChildren<AskAICodeBlock*>().size(), 1) << "after " << end << " characters";
    }
    const auto blocks = streamed.findChildren<AskAICodeBlock*>();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0]->language(), QStringLiteral("sh"));
    // The same text set in one go serves as the reference: the many small updates must leave no
    // trace in the result.
    MarkdownView whole(AskAIMarkdown::answerTheme());
    whole.setMarkdown(text);
    EXPECT_EQ(streamed.plainText(), whole.plainText());
    // The blank line inside the code is kept, while items and the code between them are separated
    // by a single line feed.
    EXPECT_EQ(streamed.plainText(), QStringLiteral("Do this:\n\nFirst run:\nmake\n\nmake install\nThen check.\nNext."));
    clickWidget(blocks[0]->copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("make\n\nmake install"));
}
