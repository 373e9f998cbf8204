/*
 * Drives a shown Markdown view with synthetic mouse and key events and checks selection,
 * clipboard, link clicks, cursor shape, focus and highlight colours. The fixture turns a word of
 * the first paragraph into a pixel, and its press, drag and release helpers send events there
 * through the top-level window. Activated links gather in a shared list, and a shared clock stamps
 * the mouse events, so tests move it forward to keep separate gestures from merging into a
 * multiple click.
 */
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownView.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWindow>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// A shown view of two paragraphs, the first with a link, and its blocks.
class BlockPointer : public testing::Test {
public:
    void SetUp() override
    {
        view.setOpensLinks(false);
        QObject::connect(&view, &MarkdownView::linkActivated, [this](const QUrl& url) { links << url; });
        view.setMarkdown(QStringLiteral("Some words and a [link](https://a.test/x) here.\n\nSecond paragraph text."));
        // The height is asked for at the same width, so both paragraphs fit in the window and can
        // be hit.
        view.resize(500, view.heightForWidth(500));
        view.show();
        view.activateWindow();
        QCoreApplication::processEvents();
        const QList<MarkdownBlockView*> blocks = view.findChildren<MarkdownBlockView*>();
        // A fatal failure here makes the test framework skip the test body, which would otherwise
        // use null block pointers.
        ASSERT_EQ(blocks.size(), 2);
        first = blocks[0];
        second = blocks[1];
    }

    // Where a character of the first block stands (a little inside it).
    QPoint at(const QString& word, int offset = 0) const
    {
        // The word must occur in the shown text, where markup is gone: in "Some words and a link
        // here." the word "and" starts at 11, so an offset of 3 gives 14, just behind it.
        QTextCursor cursor(first->document());
        cursor.setPosition(int(first->document()->toPlainText().indexOf(word)) + offset);
        const QRect rect = first->cursorRect(cursor);
        // One pixel right of the caret position falls on the character after it, not on the border
        // with the one before.
        return QPoint(rect.left() + 1, rect.center().y());
    }

    // The held buttons are those down after the event, so a press includes the left button and a
    // release does not. A move has no button of its own; a drag differs from hovering only by what
    // is held.
    void mouse(QEvent::Type type, QPoint point, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Through the window, as the window system's events come: it gives the keyboard on a press.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const QPointF inWindow = first->mapTo(first->window(), QPointF(point));
        QMouseEvent event(type, inWindow, inWindow, first->mapToGlobal(QPointF(point)), button, held, modifiers);
        event.setTimestamp(++clock);
        QApplication::sendEvent(first->window()->windowHandle(), &event);
    }
    void press(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
    }
    void release(QPoint point) { mouse(QEvent::MouseButtonRelease, point, Qt::NoButton); }
    void click(QPoint point)
    {
        press(point);
        release(point);
    }
    // As a window system's double click comes: a click, then a press that is also a double click.
    void doublePress(QPoint point)
    {
        click(point);
        press(point);
        // The button is still down here: the caller must drag on or release.
        mouse(QEvent::MouseButtonDblClick, point, Qt::LeftButton);
    }
    void doubleClick(QPoint point)
    {
        doublePress(point);
        release(point);
    }
    void dragTo(QPoint point) { mouse(QEvent::MouseMove, point, Qt::LeftButton); }
    void dragOverWordsAnd()
    {
        press(at("words"));
        dragTo(at("and", 3));
        release(at("and", 3));
    }
    // Keys go straight to the first block whatever has the focus, so a test that cares about focus
    // must check it separately.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(first, &press);
    }
    QString selected() const { return QTextDocumentFragment(first->textCursor()).toPlainText(); }

    MarkdownView view;
    MarkdownBlockView* first = nullptr;
    MarkdownBlockView* second = nullptr;
    QList<QUrl> links;
    // Milliseconds; each mouse event adds one, so successive clicks count as quick ones unless a
    // test adds a longer pause.
    quint64 clock = 1000;
};

}

TEST_F(BlockPointer, SelectsByCharacterWordOrParagraphAndCtrlCCopiesIt)
{
    const struct {
        const char* name;
        std::function<void(BlockPointer&)> select;
        QString expected;
    } rows[] = {
        {"a drag", [](BlockPointer& t) { t.dragOverWordsAnd(); }, QStringLiteral("words and")},
        {"a double click", [](BlockPointer& t) { t.doubleClick(t.at("words", 2)); }, QStringLiteral("words")},
        {"a double click, then a drag: whole words",
         [](BlockPointer& t) {
             // Pressed at 7 inside "words" and dragged to 12 inside "and", the selection must
             // widen at both ends, to 5 and 14.
             t.doublePress(t.at("words", 2));
             t.dragTo(t.at("and", 1));
             t.release(t.at("and", 1));
         },
         QStringLiteral("words and")},
        {"a triple click", [](BlockPointer& t) { t.doubleClick(t.at("words", 2)); t.click(t.at("words", 2)); },
         QStringLiteral("Some words and a link here.")},
        {"a drag, then Shift+Right",
         [](BlockPointer& t) {
             // The drag leaves its anchor at 5 and its cursor at 14; the key moves only the
             // cursor, to 15, which adds the space.
             t.dragOverWordsAnd();
             t.key(Qt::Key_Right, Qt::ShiftModifier);
         },
         QStringLiteral("words and ")},
        {"a drag, then Shift+End",
         [](BlockPointer& t) {
             t.dragOverWordsAnd();
             t.key(Qt::Key_End, Qt::ShiftModifier);
         },
         QStringLiteral("words and a link here.")},
        {"a click, then Shift+click", [](BlockPointer& t) { t.click(t.at("and")); t.press(t.at("here"), Qt::ShiftModifier); t.release(t.at("here")); },
         QStringLiteral("and a link ")},
        {"Ctrl+A", [](BlockPointer& t) { t.click(t.at("words")); t.key(Qt::Key_A, Qt::ControlModifier); },
         QStringLiteral("Some words and a link here.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clock += 10'000;  // no click of one row counts as a double click of the one before
        // Drops the selection of the row before, so a row that selects nothing cannot pass on what
        // was left.
        first->setTextCursor(QTextCursor(first->document()));
        row.select(*this);
        EXPECT_EQ(selected(), row.expected);
        EXPECT_TRUE(first->hasFocus()) << "the selection has the keyboard";
        // If the copy does nothing, this text remains and the comparison fails.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.expected);
    }
    EXPECT_TRUE(links.isEmpty()) << "no row clicked the link";
    EXPECT_FALSE(second->textCursor().hasSelection()) << "a selection stays in its block";
}

TEST_F(BlockPointer, AClickOnALinkFollowsItAndADragFromItSelects)
{
    mouse(QEvent::MouseMove, at("link", 1), Qt::NoButton);
    EXPECT_EQ(first->cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseMove, at("words"), Qt::NoButton);
    EXPECT_EQ(first->cursor().shape(), Qt::ArrowCursor);
    click(at("link", 1));
    EXPECT_EQ(links, QList<QUrl>{QUrl(QStringLiteral("https://a.test/x"))});
    // Pressed on the link and released past it: a selection, no link.
    clock += 10'000;
    press(at("link", 1));
    dragTo(at("here", 2));
    release(at("here", 2));
    EXPECT_EQ(links.size(), 1);
    // From 18, behind the "l", to 24, behind the "he" of "here".
    EXPECT_EQ(selected(), QStringLiteral("ink he"));
    // Pressed on the link and released elsewhere on the text: no link.
    clock += 10'000;
    press(at("link", 1));
    // No move comes between press and release, so the place of the release alone has to rule the
    // link out.
    release(at("Some", 1));
    EXPECT_EQ(links.size(), 1);
}

TEST_F(BlockPointer, TakesTheKeyboardByAClickOnlyShowsNoCaretAndMarksTheSelection)
{
    EXPECT_EQ(first->focusPolicy(), Qt::ClickFocus) << "no Tab stop";
    const QImage unfocused = first->grab().toImage();
    click(at("words", 2));
    // Without focus a missing caret would prove nothing about the picture compared next.
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(first->grab().toImage(), unfocused) << "no caret is drawn";

    QPalette palette = first->palette();
    // Two unlike colours let one pixel tell which palette group painted the selection.
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 200, 30));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 20, 150));
    first->setPalette(palette);
    doubleClick(at("words", 2));
    const QRect word = first->cursorRect(first->textCursor());
    const QPoint inside(word.left() - 3, word.top() + 2);  // the cursor stands at the word's end; above its letters
    EXPECT_EQ(first->grab().toImage().pixelColor(inside), QColor(10, 200, 30)) << "selected, with the keyboard";
    // Focus moves within the same window, so the block has to change colour by its own focus, not
    // by the window's activation.
    second->setFocus();
    EXPECT_EQ(first->grab().toImage().pixelColor(inside), QColor(200, 20, 150)) << "selected, the keyboard elsewhere";
}
