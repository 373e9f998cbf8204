#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownView.h"

#include <QAbstractTextDocumentLayout>
#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// The hrefs of every anchor the view holds.
QStringList anchors(const MarkdownView& view)
{
    QStringList hrefs;
    for (const MarkdownBlockView* block : view.findChildren<MarkdownBlockView*>()) {
        for (QTextBlock b = block->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isAnchor())
                    hrefs << it.fragment().charFormat().anchorHref();
            }
        }
    }
    return hrefs;
}

}

TEST(MarkdownView, RendersBlocksAndInlineTextWithoutMarkup)
{
    MarkdownView view;
    view.setMarkdown("# Title\n\nSome **bold** and `code` and ~~gone~~.\n\n- one\n- [x] done\n\n"
                     "| a | b |\n|---|---|\n| 1 | 2 |\n\n```\nlet x = 1\n```\n");
    EXPECT_EQ(view.blockCount(), 5);
    const QString text = view.plainText();
    EXPECT_TRUE(text.contains("Title"));
    EXPECT_TRUE(text.contains("Some bold and code and gone."));
    EXPECT_TRUE(text.contains("\u2611 done"));
    EXPECT_TRUE(text.contains("let x = 1"));
    EXPECT_FALSE(text.contains("**"));
    EXPECT_FALSE(text.contains("```"));
}

TEST(MarkdownView, NeverRendersRawHTMLOrFetchesImages)
{
    MarkdownView view;
    view.setMarkdown("<script>alert(1)</script>\n\n<div align=\"center\">Hello &amp; <b>bye</b></div>\n\n"
                     "Inline <span style=\"color:red\">red</span> ![a chart](https://x.test/c.png)");
    const QString text = view.plainText();
    EXPECT_FALSE(text.contains("<"));
    EXPECT_TRUE(text.contains("Hello & bye"));
    EXPECT_TRUE(text.contains("Inline red a chart"));
    EXPECT_FALSE(text.contains("x.test"));
}

TEST(MarkdownView, OnlyWebAndMailLinksBecomeLinks)
{
    MarkdownView view;
    view.setOpensLinks(false);
    view.setMarkdown("[web](https://a.test/x) [plain](http://b.test) [mail](mailto:me@c.test) "
                     "[file](file:///etc/passwd) [js](javascript:alert(1)) [rel](docs/readme.md) <https://auto.test>");
    EXPECT_EQ(anchors(view), (QStringList{"https://a.test/x", "http://b.test", "mailto:me@c.test", "https://auto.test"}));
    for (const char* url : {"https://a.test", "HTTP://b.test", "mailto:x@y.test"})
        EXPECT_TRUE(MarkdownView::isOpenableLink(QUrl(url))) << url;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "vornapp://main", "docs/readme.md", "ftp://x.test"})
        EXPECT_FALSE(MarkdownView::isOpenableLink(QUrl(url))) << url;
}

TEST(MarkdownView, GrowingTextRebuildsOnlyTheTail)
{
    MarkdownView view;
    QString text = "First paragraph.\n\nSecond paragraph.\n\nThird";
    view.setMarkdown(text);
    ASSERT_EQ(view.blockCount(), 3);
    const QList<MarkdownBlockView*> before = view.findChildren<MarkdownBlockView*>();

    text += " keeps growing";
    view.setMarkdown(text);
    EXPECT_EQ(view.rebuiltBlockCount(), 1);
    text += "\n\n- a list";
    view.setMarkdown(text);
    EXPECT_EQ(view.rebuiltBlockCount(), 1);
    EXPECT_EQ(view.blockCount(), 4);
    const QList<MarkdownBlockView*> after = view.findChildren<MarkdownBlockView*>();
    EXPECT_TRUE(after.contains(before[0]));
    EXPECT_TRUE(after.contains(before[1]));
    EXPECT_TRUE(view.plainText().endsWith("a list"));

    // A different text starts over.
    view.setMarkdown("Other.");
    EXPECT_EQ(view.rebuiltBlockCount(), 1);
    EXPECT_EQ(view.blockCount(), 1);
    EXPECT_EQ(view.plainText(), "Other.");
}

TEST(MarkdownView, IsAsTallAsItsContent)
{
    MarkdownView view;
    view.setMarkdown("Short.");
    const int oneLine = view.heightForWidth(400);
    view.setMarkdown(QString("word ").repeated(200));
    EXPECT_GT(view.heightForWidth(400), oneLine * 3);
    EXPECT_GT(view.heightForWidth(200), view.heightForWidth(400));
}

TEST(MarkdownView, StreamedTextEndsAsItWouldParseWhole)
{
    // Growing text that reshapes its last block: a paragraph that becomes a
    // setext heading, lines that become a table, a list that goes on after a
    // blank line, an open fence, and a reference link defined at the end.
    const QString text = QStringLiteral(
        "Intro paragraph.\n\nTitle\n=====\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- one\n\n- two\n\n"
        "```\ncode\n\nmore code\n```\n\nSee [the site][ref].\n\n[ref]: https://a.test/\n\nEnd.");
    MarkdownView streamed;
    streamed.setOpensLinks(false);
    for (qsizetype end = 1; end <= text.size(); ++end) {
        streamed.setMarkdown(text.left(end));
        if (end % 7 == 0 || end == text.size()) {
            MarkdownView whole;
            whole.setMarkdown(text.left(end));
            ASSERT_EQ(streamed.plainText().toStdString(), whole.plainText().toStdString()) << "after " << end << " characters";
            ASSERT_EQ(streamed.blockCount(), whole.blockCount()) << "after " << end << " characters";
        }
    }
    EXPECT_EQ(anchors(streamed), QStringList{"https://a.test/"});
}

TEST(MarkdownView, BlocksStandTheirGapApart)
{
    const MarkdownStyle style = MarkdownStyle::documentation();
    MarkdownView view(style);
    view.setMarkdown("One paragraph.\n\nAnother one.\n\n# A heading");
    view.resize(400, view.heightForWidth(400));
    view.show();
    QCoreApplication::processEvents();
    QList<QRect> frames;
    for (const MarkdownBlockView* block : view.findChildren<MarkdownBlockView*>())
        frames << QRect(block->mapTo(&view, QPoint(0, 0)), block->size());
    std::sort(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0].top(), 0);
    EXPECT_EQ(frames[1].top() - frames[0].bottom() - 1, int(std::max(style.blockBottom, style.blockTop)));
    EXPECT_EQ(frames[2].top() - frames[1].bottom() - 1, int(std::max(style.blockBottom, style.headingTop[0])));
    EXPECT_EQ(frames[0].width(), 400) << "each block is as wide as the view";
    EXPECT_EQ(view.heightForWidth(400), frames[2].bottom() + 1) << "and the view as tall as its blocks";
}

namespace {

// Every width the text of a view's blocks is laid out at once they are placed
// into it (each block's widget is placed into a group, each group into the view).
class LayoutWidths : public QObject {
public:
    explicit LayoutWidths(QWidget& view) { view.installEventFilter(this); }
    QList<qreal> widths;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ChildAdded)
            return false;
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (!child)
            return false;
        child->installEventFilter(this);
        QList<MarkdownBlockView*> views = child->findChildren<MarkdownBlockView*>();
        if (auto* view = qobject_cast<MarkdownBlockView*>(child))
            views << view;
        for (MarkdownBlockView* view : std::as_const(views)) {
            QTextDocument* document = view->document();
            connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                    [this, document] { widths << document->textWidth(); });
        }
        return false;
    }
};

}

TEST(MarkdownView, StreamedBlocksAreLaidOutOnlyAtTheWidthTheyGet)
{
    MarkdownView view;
    view.resize(400, 300);
    view.show();
    QCoreApplication::processEvents();
    LayoutWidths layouts(view);
    const QString paragraph = QString("word ").repeated(60) + "\n\n";
    for (int i = 0; i < 120; ++i)
        view.appendMarkdown(paragraph);
    while (view.isBuilding())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.blockCount(), 120);
    for (qreal width : std::as_const(layouts.widths))
        ASSERT_EQ(width, 400.0) << "a block laid out at a width it never has costs a layout for nothing";
    // Each block shown stands laid out at the width it has, at its text's height.
    int shown = 0;
    for (const MarkdownBlockView* block : view.findChildren<MarkdownBlockView*>()) {
        if (!block->isVisible())
            continue;
        ++shown;
        EXPECT_EQ(block->document()->textWidth(), 400.0);
        EXPECT_EQ(block->height(), int(std::ceil(block->document()->size().height())));
    }
    EXPECT_GT(shown, 0);
}

namespace {

// Blocks of very different heights in no order, so that no estimate of a
// run of them is right: paragraphs of one to eight lines, lists, and code
// blocks of one to twelve lines.
QString unevenText(int blocks)
{
    QString text;
    for (int block = 0; block < blocks; ++block) {
        const int size = int((unsigned(block) * 2654435761u) >> 28);
        switch (block % 4) {
        case 0:
            text += QStringLiteral("Paragraph %1 ").arg(block) + QString("word ").repeated(12 * (1 + size % 8)) + "\n\n";
            break;
        case 1:
            text += QStringLiteral("- item %1\n- another\n\n").arg(block);
            break;
        case 2:
            text += QStringLiteral("```\n") + QStringLiteral("line %1\n").arg(block).repeated(1 + size % 12) + "```\n\n";
            break;
        default:
            text += QStringLiteral("## Heading %1\n\n").arg(block);
        }
    }
    return text;
}

// Calls back when a window is first about to be painted (its update
// request: what it paints then is what the screen shows).
class OnFirstWindowPaint : public QObject {
public:
    explicit OnFirstWindowPaint(std::function<void()> then) : then(std::move(then)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && then)
            std::exchange(then, nullptr)();
        return false;
    }

private:
    std::function<void()> then;
};

// A Markdown view at the top of a scroll area, as a transcript or a sheet shows one.
void showInScrollArea(QScrollArea& area, MarkdownView* view)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(view);
    column->addStretch(1);
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(500, 400);
    area.show();
    view->setOpensLinks(false);
}

class ScrolledMarkdown : public testing::Test {
protected:
    void SetUp() override { showInScrollArea(area, view); }
    void settle()
    {
        for (int pass = 0; pass < 4; ++pass) {
            while (view->isBuilding())
                QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }
    QScrollBar& bar() { return *area.verticalScrollBar(); }
    // The texts of the built blocks the area shows, top to bottom, with their tops in the viewport.
    QList<QPair<int, QString>> shown()
    {
        QList<QPair<int, QString>> texts;
        for (const MarkdownBlockView* block : view->findChildren<MarkdownBlockView*>()) {
            const QRect frame(block->mapTo(area.viewport(), QPoint(0, 0)), block->size());
            if (block->isVisible() && frame.intersects(area.viewport()->rect()))
                texts.append({frame.top(), block->document()->toPlainText()});
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // The part of the viewport that no built block covers.
    int uncoveredRows()
    {
        QList<bool> covered(area.viewport()->height(), false);
        int viewBottom = view->mapTo(area.viewport(), QPoint(0, view->height())).y();
        for (const MarkdownBlockView* block : view->findChildren<MarkdownBlockView*>()) {
            if (!block->isVisible())
                continue;
            const QWidget* outer = block->parentWidget() == view || block->parentWidget()->parentWidget() == view
                                       ? block
                                       : block->parentWidget();
            const int top = outer->mapTo(area.viewport(), QPoint(0, 0)).y();
            for (int row = std::max(0, top - 24); row < std::min<int>(covered.size(), top + outer->height() + 24); ++row)
                covered[row] = true;
        }
        return int(std::count(covered.begin(), covered.begin() + std::clamp<int>(viewBottom, 0, covered.size()), false));
    }

    QScrollArea area;
    MarkdownView* view = new MarkdownView;
};

}

TEST_F(ScrolledMarkdown, OnlyTheBlocksNearWhatTheAreaShowsHaveWidgets)
{
    const QString text = unevenText(2400);
    view->setMarkdown(text);
    settle();
    ASSERT_EQ(view->blockCount(), 2400);
    const auto check = [&](const char* where) {
        EXPECT_GT(view->builtBlockCount(), 0) << where;
        EXPECT_LT(view->builtBlockCount(), 400) << where << ": blocks far from the view have no widgets";
        EXPECT_FALSE(shown().isEmpty()) << where;
        EXPECT_EQ(uncoveredRows(), 0) << where << ": what the area shows is built";
    };
    bar().setValue(0);
    settle();
    check("at the top");
    EXPECT_TRUE(shown().first().second.startsWith("Paragraph 0 "));
    bar().setValue(bar().maximum() / 2);
    settle();
    check("in the middle");
    bar().setValue(bar().maximum());
    settle();
    check("at the end");
    EXPECT_EQ(shown().last().second, "Heading 2399");

    MarkdownView whole;
    whole.setMarkdown(text);
    EXPECT_EQ(view->plainText(), whole.plainText()) << "blocks without widgets are read from their source";
}

TEST_F(ScrolledMarkdown, WhatTheAreaShowsStaysInPlaceWhileTheBlocksAboveItAreBuilt)
{
    view->setMarkdown(unevenText(2400));
    settle();
    bar().setValue(bar().maximum() / 2);
    settle();
    // Scrolled up a step at a time, as a wheel does: each step moves what is
    // shown by the step, however tall the blocks built above it turn out.
    for (int step = 0; step < 80; ++step) {
        const QList<QPair<int, QString>> before = shown();
        ASSERT_FALSE(before.isEmpty());
        const int from = bar().value();
        bar().setValue(from - 200);
        const int moved = from - bar().value();
        settle();
        bool found = false;
        for (const auto& [top, words] : shown()) {
            if (words == before.first().second) {
                ASSERT_EQ(top, before.first().first + moved) << "step " << step << ": " << words.left(20).toStdString();
                found = true;
            }
        }
        ASSERT_TRUE(found) << "step " << step;
    }
}

// A jump far past the built part, as dragging the scroll bar's handle makes:
// the window's first paint after it already shows the blocks it landed on.
TEST_F(ScrolledMarkdown, AJumpShowsWhatItLandsOnInItsFirstFrame)
{
    view->setMarkdown(unevenText(2400));
    settle();
    for (const int sixths : {3, 1, 5, 2, 6, 0}) {
        std::optional<int> uncovered;
        OnFirstWindowPaint firstPaint([&] { uncovered = uncoveredRows(); });
        bar().setSliderPosition(bar().maximum() * sixths / 6);
        QElapsedTimer waited;
        waited.start();
        while (!uncovered && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        ASSERT_TRUE(uncovered) << "painted after a jump to " << sixths << "/6";
        EXPECT_EQ(*uncovered, 0) << "rows without blocks in the first frame after a jump to " << sixths << "/6";
        settle();
    }
}

TEST_F(ScrolledMarkdown, AStreamedTextFollowedToItsEndShowsItsEnd)
{
    const QString text = unevenText(1200);
    for (qsizetype at = 0; at < text.size(); at += 997) {
        view->appendMarkdown(QStringView(text).sliced(at, std::min<qsizetype>(997, text.size() - at)));
        QCoreApplication::processEvents();
        bar().setValue(bar().maximum());
    }
    for (int pass = 0; pass < 4; ++pass) {
        settle();
        bar().setValue(bar().maximum());
    }
    EXPECT_EQ(view->blockCount(), 1200);
    EXPECT_LT(view->builtBlockCount(), 300);
    EXPECT_EQ(uncoveredRows(), 0);
    ASSERT_FALSE(shown().isEmpty()) << "the end the area shows has no blocks";
    EXPECT_EQ(shown().last().second, "Heading 1199");
}

// A text that outgrows what is built by more than can be built at once, as a
// fast answer does on a busy machine, is shown from its new end: the end the
// area follows shows blocks at every pass, never placeholders alone.
TEST_F(ScrolledMarkdown, AFollowedBurstShowsBlocksAtEveryPass)
{
    QObject::connect(&bar(), &QScrollBar::rangeChanged, [this](int, int maximum) { bar().setValue(maximum); });
    view->appendMarkdown(QStringLiteral("Start\n\n"));
    settle();
    view->appendMarkdown(unevenText(4800));
    int passes = 0;
    int empty = 0;
    while (view->isBuilding()) {
        QCoreApplication::processEvents();
        ++passes;
        if (shown().isEmpty())
            ++empty;
    }
    settle();
    EXPECT_EQ(empty, 0) << "passes whose end showed no block, of " << passes;
    EXPECT_LT(view->builtBlockCount(), 1200) << "a burst is not built whole";
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_EQ(shown().last().second, "Heading 4799");
}

namespace {

// How many blocks each group of a view holds when it is first shown.
class FirstShows : public QObject {
public:
    explicit FirstShows(MarkdownView& view) : view(view) { qApp->installEventFilter(this); }
    QList<int> blocks;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->parentWidget() == &view && !seen.contains(widget)) {
            seen << widget;
            blocks << int(widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
        }
        return false;
    }

private:
    MarkdownView& view;
    QSet<QObject*> seen;
};

}

// A group joins the window as it is shown, at a cost that grows with its
// blocks: at the end of a text the area follows, a new group is shown with its
// first block, and the blocks that follow are placed a slice at a time.
TEST_F(ScrolledMarkdown, AFollowedStreamShowsEachNewGroupWithItsFirstBlock)
{
    FirstShows shows(*view);
    // Kept at the end as it grows, as a transcript follows its answer.
    QObject::connect(&bar(), &QScrollBar::rangeChanged, [this](int, int maximum) { bar().setValue(maximum); });
    const QString text = unevenText(600);
    for (qsizetype at = 0; at < text.size(); at += 400) {
        view->appendMarkdown(QStringView(text).sliced(at, std::min<qsizetype>(400, text.size() - at)));
        QCoreApplication::processEvents();
    }
    settle();
    ASSERT_GT(shows.blocks.size(), 10);
    EXPECT_EQ(*std::max_element(shows.blocks.begin(), shows.blocks.end()), 1) << "blocks a group was first shown with";
}

// A burst that lands while the text goes on growing, as a stream that the
// application fell behind does on a busy machine: at no pass does the end it
// is shown from stand over placeholders (a new group's first block alone at
// the bottom of an otherwise empty area).
TEST_F(ScrolledMarkdown, AFollowedBurstThatGoesOnGrowingNeverShowsItsEndOverPlaceholders)
{
    QObject::connect(&bar(), &QScrollBar::rangeChanged, [this](int, int maximum) { bar().setValue(maximum); });
    view->appendMarkdown(QStringLiteral("Start\n\n"));
    settle();
    view->appendMarkdown(unevenText(4800));
    const QString more = unevenText(400);
    int passes = 0;
    int mostlyEmpty = 0;
    for (qsizetype at = 0; at < more.size() || view->isBuilding(); at += 120) {
        if (at < more.size())
            view->appendMarkdown(QStringView(more).sliced(at, std::min<qsizetype>(120, more.size() - at)));
        QCoreApplication::processEvents();
        ++passes;
        if (uncoveredRows() > area.viewport()->height() / 2)
            ++mostlyEmpty;
    }
    EXPECT_EQ(mostlyEmpty, 0) << "passes whose area was mostly without blocks, of " << passes;
}

namespace {

// Answers that begin with a link reference definition: while it is being
// written the text may have fewer blocks than a moment before, or none.
// Streamed into a view shown alone and into one in a scroll area, with an
// event pass between pieces.
class StreamedFromADefinition : public testing::TestWithParam<QString> {};

}

TEST_P(StreamedFromADefinition, ShowsTheWholeTextInAnyPieceSize)
{
    const QString& text = GetParam();
    MarkdownView whole;
    whole.setMarkdown(text);
    for (const bool scrolled : {false, true}) {
        for (qsizetype size = 1; size <= 8; ++size) {
            QWidget window;
            QScrollArea area;
            auto* view = new MarkdownView;
            if (scrolled) {
                showInScrollArea(area, view);
            } else {
                view->setParent(&window);
                view->resize(500, 400);
                window.show();
            }
            for (qsizetype at = 0; at < text.size(); at += size) {
                view->appendMarkdown(QStringView(text).sliced(at, std::min(size, text.size() - at)));
                QCoreApplication::processEvents();
            }
            while (view->isBuilding())
                QCoreApplication::processEvents();
            const char* where = scrolled ? "in a scroll area" : "alone";
            EXPECT_LE(view->builtBlockCount(), view->blockCount()) << where << ", pieces of " << size;
            EXPECT_EQ(view->plainText().toStdString(), whole.plainText().toStdString()) << where << ", pieces of " << size;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MarkdownView, StreamedFromADefinition,
                         testing::Values(QStringLiteral("[foo]: /url\n\n[foo]\n"), QStringLiteral("[foo]: /url\n"),
                                         QStringLiteral("[bar\\\\]: /uri\n\n[bar\\\\]\n"),
                                         QStringLiteral("[bar\\]: /uri\n\n[bar\\]\n"),
                                         QStringLiteral("[1]: https://example.com\n\nSee [1].\n")));
