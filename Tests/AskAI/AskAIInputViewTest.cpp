/*
 * Drives a real, shown input field with synthetic key, composition and clipboard events and checks
 * the text it holds and the signals it sends. The fixture connects to the field's signals and
 * appends what arrives to lists, so a test can check both what was reported and what wasn't. Key
 * events are handled at once, while height changes are read after the event loop has run.
 */
#include "AskAI/Views/AskAIInputView.h"

#include "Support/RunTask.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Delivers the press straight to the field, so neither window focus nor the event queue matters. A
// key that should insert something needs its `text` as well, since the key code alone carries no
// character.
void key(AskAIInputView& field, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QCoreApplication::sendEvent(&field, &press);
}

// Several passes give events that were posted while others were handled, such as layout and
// resize, their turn before a height is read.
void settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

// A field of the panel's width, shown, with its commands and reports recorded.
class AskAIInputViewTest : public testing::Test {
protected:
    AskAIInputView field;
    QList<AskAIInputCommand> commands;
    QList<double> heights;
    QStringList edits;
    int imagePastes = 0;
    bool takesImages = true;

    // The signals are connected before the field is resized and shown, so the first height report
    // is recorded too; the growth test requires one.
    void SetUp() override
    {
        QObject::connect(&field, &AskAIInputView::command, [this](AskAIInputCommand c) { commands << c; });
        QObject::connect(&field, &AskAIInputView::neededHeightChanged, [this](double h) { heights << h; });
        QObject::connect(&field, &AskAIInputView::textEdited, [this](const QString& t) { edits << t; });
        field.setOnPasteImages([this](const QMimeData&) {
            ++imagePastes;
            return takesImages;
        });
        // Wide enough that the short test lines don't wrap, so each line feed adds exactly one
        // line of height.
        field.resize(600, 200);
        field.show();
        settle();
    }

    // Measured from the field's own font, so the expected heights hold whatever font the machine
    // supplies.
    double line() const { return QFontMetrics(AskAIInputView::promptFont()).lineSpacing(); }
};

TEST_F(AskAIInputViewTest, GrowsLineByLineToEightThenScrolls)
{
    ASSERT_FALSE(heights.isEmpty());
    EXPECT_NEAR(field.neededHeight(), line() + 4, 0.5) << "an empty field is one line plus the insets";
    field.setPlainText(QStringLiteral("a\nb\nc"));
    settle();
    EXPECT_NEAR(field.neededHeight(), 3 * line() + 4, 0.5);
    field.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    settle();
    EXPECT_NEAR(field.neededHeight(), 8 * line() + 4, 0.5) << "the ninth line scrolls";
    // Ten and eleven lines both need the capped height of eight, so the count of reports must stay
    // the same.
    const qsizetype reports = heights.size();
    field.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
    settle();
    EXPECT_EQ(heights.size(), reports) << "an unchanged height is not reported again";
}

TEST_F(AskAIInputViewTest, ReturnFollowsTheSendSetting)
{
    key(field, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    key(field, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(field.toPlainText(), QStringLiteral("a\n")) << "Return makes a line by default";
    EXPECT_TRUE(commands.isEmpty());
    key(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(commands, QList{AskAIInputCommand::submit});

    // The setting swaps the roles: plain Return now submits and Shift+Return makes the line.
    field.setSendOnEnter(true);
    key(field, Qt::Key_Return);
    EXPECT_EQ(commands.size(), 2);
    key(field, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    EXPECT_EQ(field.toPlainText(), QStringLiteral("a\n\n"));

    // While suggestions show, Tab and Down are sent as commands and leave the text alone. `mid(2)`
    // skips the two submits recorded above.
    field.setSuggestionsVisible(true);
    key(field, Qt::Key_Tab);
    key(field, Qt::Key_Down);
    EXPECT_EQ(commands.mid(2), (QList{AskAIInputCommand::acceptSuggestion, AskAIInputCommand::suggestionDown}));
    field.setSuggestionsVisible(false);
    key(field, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(field.toPlainText(), QStringLiteral("a\n\n\t")) << "Tab without suggestions is a tab";
    key(field, Qt::Key_Escape);
    EXPECT_EQ(commands.last(), AskAIInputCommand::escape);
}

TEST_F(AskAIInputViewTest, AReturnThatEndsACompositionSendsNothing)
{
    field.setSendOnEnter(true);
    // Text still being composed isn't part of the document, which is why toPlainText() is empty
    // although "ni" is on display.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(&field, &composing);
    EXPECT_TRUE(field.isComposing());
    field.showText(QStringLiteral("replaced from outside"));
    EXPECT_EQ(field.toPlainText(), QString()) << "a composition is never overwritten";

    // Return would submit here, as sendOnEnter is on, but during a composition it just accepts the
    // text. Sending now would submit a message while the user is still choosing characters.
    key(field, Qt::Key_Return);
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_FALSE(field.isComposing());
    EXPECT_EQ(field.toPlainText(), QStringLiteral("ni")) << "the composed text is accepted as typed";

    QInputMethodEvent again(QStringLiteral("hao"), {});
    QCoreApplication::sendEvent(&field, &again);
    // Cleared so that the edit found below can come from nothing but the next key press.
    edits.clear();
    // Ctrl+Return does both: it accepts "hao" after the "ni" already there and submits. One
    // command in the list also confirms that the earlier Return sent none.
    key(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(commands, QList{AskAIInputCommand::submit});
    ASSERT_FALSE(edits.isEmpty()) << "the text is handed on before the submit";
    EXPECT_EQ(edits.last(), QStringLiteral("nihao"));
}

TEST_F(AskAIInputViewTest, AnOutsideTextLeavesNothingToUndo)
{
    key(field, Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
    key(field, Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
    EXPECT_EQ(edits.last(), QStringLiteral("hi"));
    // Replaces the typed "hi" and drops its undo history; otherwise Ctrl+Z would bring the old
    // text back over the new one.
    field.showText(QStringLiteral("/fix "));
    EXPECT_EQ(field.textCursor().position(), 5) << "the caret goes to the end";
    key(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("/fix "));
    EXPECT_EQ(edits.last(), QStringLiteral("hi")) << "an outside change is not reported back as an edit";
}

TEST_F(AskAIInputViewTest, PastedImagesGoToTheAttachmentsAndTextIsPasted)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Not deleted here, because the clipboard takes ownership in setMimeData().
    auto* copied = new QMimeData;
    copied->setData(QStringLiteral("image/png"), png);
    QApplication::clipboard()->setMimeData(copied);
    key(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(imagePastes, 1);
    EXPECT_EQ(field.toPlainText(), QString());

    // Replaces the image on the clipboard, so the same shortcut now has to insert text and leave
    // the image handler uncalled.
    QApplication::clipboard()->setText(QStringLiteral("words"));
    key(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(imagePastes, 1) << "text on the clipboard is no image";
    EXPECT_EQ(field.toPlainText(), QStringLiteral("words"));

    key(field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(commands, QList{AskAIInputCommand::copyLastAnswer}) << "not a copy of the selection";
}

}
