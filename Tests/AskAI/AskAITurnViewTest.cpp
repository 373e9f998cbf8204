/*
 * Checks what AskAITurnView makes of a turn: which parts appear in each state, how long texts are
 * cut, and what its buttons do. A test changes a turn from streaming(), passes it to display() and
 * then inspects the child widgets, often calling display() again to see what survives an update.
 * The turn views are never shown on screen, so the checks use isHidden() or isVisibleTo() and not
 * isVisible(), which would be false throughout. The last test takes AskAIClampedText by itself and
 * compares its heights with those of a new label.
 */
#include "AskAI/Views/AskAIClampedText.h"
#include "AskAI/Views/AskAIThinkingView.h"
#include "AskAI/Views/AskAIToolActivityRow.h"
#include "AskAI/Views/AskAITurnView.h"
#include "AskAI/Views/ImageThumbnail.h"

#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/MarkdownView.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

#include "WidgetClick.h"

#include <gtest/gtest.h>

namespace {

using Turn = AskAIConversation::Turn;
using Kind = AskAIToolActivity::Kind;

// Leaves isStreaming at its default, which the tests rely on being true: those that need an ended
// turn set it to false themselves.
Turn streaming()
{
    Turn turn;
    turn.id = QUuid::createUuid();
    turn.question = QStringLiteral("Why?");
    return turn;
}

// What a turn view shows, as words in their order on screen: "spinner",
// "thinking" or "thought" (with "spins" while its header spins), "answer",
// "error", "footer" and "stopped".
std::string shown(const AskAITurnView& view)
{
    QStringList words;
    if (view.showsSpinner())
        words << "spinner";
    if (!view.thinkingView()->isHidden()) {
        // Only the exact header with the ellipsis counts as thinking; any other header text is
        // reported as "thought".
        words << (view.thinkingView()->headerText() == QStringLiteral("Thinking\u2026") ? "thinking" : "thought");
        if (view.thinkingView()->isSpinning())
            words << "spins";
    }
    if (!view.answerView()->isHidden())
        words << "answer";
    // The error is recognised by its tooltip, so this finds it only in turns whose error is
    // exactly "Boom". Each visible widget with that tooltip adds the word once, so a duplicate
    // would fail the comparison.
    for (const QWidget* child : view.findChildren<QWidget*>())
        if (child->toolTip() == QStringLiteral("Boom") && !child->isHidden())
            words << "error";
    if (view.showsFooter()) {
        words << "footer";
        // The label is looked for only when the footer shows, so "stopped" can appear only after
        // "footer".
        for (const ThemeText* text : view.findChildren<ThemeText*>())
            if (text->text() == QStringLiteral("Stopped") && !text->isHidden())
                words << "stopped";
    }
    return words.join(u' ').toStdString();
}

}

TEST(AskAITurnView, ShowsOneProgressIndicatorPerState)
{
    const AskAIToolActivity running{Kind::search, QStringLiteral("q"), true, false};
    const AskAIToolActivity done{Kind::search, QStringLiteral("q"), false, false};
    // One row of the table: make turns a fresh streaming turn into the state to test, and expected
    // is the exact result of shown() for it.
    struct Case {
        const char* name;
        std::function<void(Turn&)> make;
        const char* expected;
    };
    // The rows fix which progress sign wins. A running tool silences both the spinner and the
    // thinking header, as its own row shows the progress. Once it has ended and no text has come,
    // the header spins again if there is reasoning, or else the plain spinner returns. A turn that
    // ended without text has no footer.
    const Case cases[] = {
        {"nothing yet", [](Turn&) {}, "spinner"},
        {"reasoning", [](Turn& t) { t.reasoning = "hm"; }, "thinking spins"},
        {"tool running", [&](Turn& t) { t.reasoning = "hm"; t.activities = {running}; }, "thought"},
        {"tool ended, no text", [&](Turn& t) { t.activities = {done}; }, "spinner"},
        {"tool ended, reasoning", [&](Turn& t) { t.reasoning = "hm"; t.activities = {done}; }, "thinking spins"},
        {"answer arriving", [](Turn& t) { t.reasoning = "hm"; t.answer = "Yes"; }, "thought answer"},
        {"finished", [](Turn& t) { t.answer = "Yes"; t.isStreaming = false; }, "answer footer"},
        {"stopped empty", [](Turn& t) { t.isStreaming = false; t.wasStopped = true; }, ""},
        {"stopped with text", [](Turn& t) { t.answer = "Ye"; t.isStreaming = false; t.wasStopped = true; },
         "answer footer stopped"},
        {"failed with text", [](Turn& t) { t.answer = "Ye"; t.isStreaming = false; t.error = "Boom"; },
         "answer error footer"},
        {"failed empty", [](Turn& t) { t.isStreaming = false; t.error = "Boom"; }, "error"},
    };
    for (const Case& c : cases) {
        // A new turn and a new view for each row, so nothing shown for one state carries over into
        // the next.
        Turn turn = streaming();
        c.make(turn);
        AskAITurnView view;
        view.display(turn);
        EXPECT_EQ(shown(view), c.expected) << c.name;
    }
}

TEST(AskAITurnView, ReasoningKeepsItsFoldAsTheTurnMovesOn)
{
    Turn turn = streaming();
    turn.reasoning = QStringLiteral("Let me think.");
    AskAITurnView view;
    view.display(turn);
    AskAIThinkingView* section = view.thinkingView();
    EXPECT_FALSE(section->isExpanded());
    // Opens the section as a user would, since the point is that a fold chosen by hand outlasts
    // the next display().
    clickWidget(section->header());
    EXPECT_TRUE(section->isExpanded());
    turn.answer = QStringLiteral("Done.");
    view.display(turn);
    // The section must be updated in place: a replacement would lose the fold and leave this
    // pointer dangling for the checks below.
    EXPECT_EQ(view.thinkingView(), section);
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(section->headerText(), QStringLiteral("Thought process"));
    clickWidget(section->header());
    EXPECT_FALSE(section->isExpanded());
}

TEST(AskAITurnView, CopiesOnlyTheFinalReplyTrimmed)
{
    Turn turn = streaming();
    turn.answer = QStringLiteral("Let me search.\n\n  The result is 42.\n\n");
    // The offset where the final reply begins, here 16: fourteen characters and two line breaks.
    // Copying starts there and trims the rest, so "  The result is 42." loses its leading spaces
    // and trailing breaks, while the view still shows the earlier text.
    turn.replyStart = QStringLiteral("Let me search.\n\n").size();
    turn.isStreaming = false;
    AskAITurnView view;
    view.display(turn);
    EXPECT_TRUE(view.answerView()->plainText().contains(QStringLiteral("Let me search.")));
    clickWidget(view.copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("The result is 42."));
    EXPECT_EQ(view.copyButton()->toolTip(), QStringLiteral("Copy answer"));
}

TEST(AskAITurnView, QuestionAndErrorAreCutToTheirLines)
{
    Turn turn = streaming();
    turn.question = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten");
    // 24 characters repeated 40 times give 960, far more than three lines at a width of 400.
    turn.error = QString(QStringLiteral("A long failure message. ")).repeated(40);
    turn.isStreaming = false;
    AskAITurnView view;
    view.resize(400, 600);
    view.display(turn);
    const auto texts = view.findChildren<AskAIClampedText*>();
    const AskAIClampedText* question = nullptr;
    const AskAIClampedText* error = nullptr;
    for (const AskAIClampedText* text : texts) {
        // The two labels are told apart by their full text, which stays whole however much of it
        // is drawn.
        if (text->fullText() == turn.question)
            question = text;
        if (text->fullText() == *turn.error)
            error = text;
    }
    ASSERT_TRUE(question && error);
    // Lines are asked for at a given width, so the result does not hang on the layout of a view
    // that was never shown.
    const QStringList questionLines = question->linesAt(400);
    ASSERT_EQ(questionLines.size(), 4);
    EXPECT_EQ(questionLines.first(), QStringLiteral("one"));
    // Only the start is compared, which leaves room for a mark of the cut after the word.
    EXPECT_TRUE(questionLines.last().startsWith(QStringLiteral("four"))) << questionLines.last().toStdString();
    const QStringList errorLines = error->linesAt(400);
    ASSERT_EQ(errorLines.size(), 3);
    EXPECT_TRUE(errorLines.last().endsWith(QChar(0x2026)));
    // The full message is offered on the widget around the label.
    EXPECT_EQ(error->parentWidget()->toolTip(), *turn.error);
}

TEST(AskAITurnView, ImagesShowAsSmallThumbnailsWithoutAQuestionLine)
{
    Turn turn = streaming();
    turn.question.clear();
    AskAIImage image;
    image.id = QUuid::createUuid();
    image.thumbnail = QImage(80, 60, QImage::Format_RGB32);
    turn.images = {image};
    AskAITurnView view;
    view.display(turn);
    const auto thumbnails = view.findChildren<ImageThumbnail*>();
    ASSERT_EQ(thumbnails.size(), 1);
    // An 80 by 60 image still gets a square of 40 by 40, so thumbnails line up whatever their
    // shape.
    EXPECT_EQ(thumbnails[0]->size(), QSize(40, 40));
    for (const AskAIClampedText* text : view.findChildren<AskAIClampedText*>()) {
        // A label for an empty text may exist, but it must not be visible, or it would leave a gap
        // where the question would be.
        if (text->fullText().isEmpty()) {
            EXPECT_FALSE(text->isVisibleTo(&view));
        }
    }
}

TEST(AskAITurnView, ToolRowsShowStateSymbolAndTheWholeDetail)
{
    const QString query = QStringLiteral("a very long query ").repeated(10);
    Turn turn = streaming();
    turn.activities = {{Kind::search, query, false, true},
                       {Kind::read, QStringLiteral("example.test"), false, false},
                       {Kind::screen, {}, true, false}};
    AskAITurnView view;
    view.display(turn);
    const auto rows = view.toolRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->symbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(rows[0]->toolTip(), query);
    // Compared with the text of an equal activity, so the wording can change without breaking this
    // test.
    EXPECT_EQ(rows[0]->statusText(), AskAIToolActivity({Kind::search, query, false, true}).text());
    EXPECT_EQ(rows[1]->symbol(), QStringLiteral("link"));
    EXPECT_TRUE(rows[2]->isSpinning());
    // The running row spins by itself, so a second spinner would be one too many.
    EXPECT_FALSE(view.showsSpinner());
}

TEST(AskAITurnView, AutoCopiedNote)
{
    Turn turn = streaming();
    turn.answer = QStringLiteral("Final");
    turn.isStreaming = false;
    AskAITurnView view;
    const auto visibleText = [&view](const QString& text) {
        for (const ThemeText* label : view.findChildren<ThemeText*>())
            if (label->text().startsWith(text) && label->isVisibleTo(&view))
                return true;
        return false;
    };
    view.display(turn, true);
    EXPECT_TRUE(visibleText(QStringLiteral("Copied to clipboard")));
    // The same turn again without the flag: the note must go away and not linger from the previous
    // display().
    view.display(turn, false);
    EXPECT_FALSE(visibleText(QStringLiteral("Copied to clipboard")));
}

TEST(AskAITurnView, ScreenshotQuestionReportsTheAnswer)
{
    Turn turn = streaming();
    AskAITurnView view;
    view.display(turn, false, true);
    QList<bool> answered;
    QObject::connect(&view, &AskAITurnView::screenshotAnswered, [&](bool allowed) { answered << allowed; });
    VORNButton* allow = nullptr;
    VORNButton* deny = nullptr;
    for (VORNButton* button : view.findChildren<VORNButton*>()) {
        if (button->text() == QStringLiteral("Allow"))
            allow = button;
        if (button->text() == QStringLiteral("Don't Allow"))
            deny = button;
    }
    ASSERT_TRUE(allow && deny);
    EXPECT_TRUE(allow->isVisibleTo(&view));
    // Both buttons are clicked on one question. Each click must send one signal, in click order:
    // false for the refusal, then true.
    clickWidget(deny);
    clickWidget(allow);
    ASSERT_EQ(answered.size(), 2);
    EXPECT_FALSE(answered[0]);
    EXPECT_TRUE(answered[1]);
    view.display(turn, false, false);
    EXPECT_FALSE(allow->isVisibleTo(&view));
}

// A clamped text asked for its height again after its text or font changed
// takes as many lines at each width as a new one with the same text and font.
// (Heights are compared against each one's own at a wide width: what the
// label's drawing adds to its lines is measured when it is laid out.)
TEST(AskAIClampedText, ItsHeightFollowsEveryChangeOfItsTextAndFont)
{
    const QString longText = QStringLiteral("A question long enough to wrap over more than one line of a narrow panel, "
                                            "and then some more words");
    constexpr int maxLines = 8;
    AskAIClampedText text(themeFont(13), themeColor(&VORNTheme::text), maxLines);
    text.resize(300, 40);
    text.show();
    // Applied in order to the same label, so each change starts from what the last one left: the
    // two-line text is measured in the larger font.
    const std::pair<const char*, std::function<void(AskAIClampedText&)>> changes[] = {
        {"short", [](AskAIClampedText& t) { t.setFullText(QStringLiteral("Short")); }},
        {"long", [&](AskAIClampedText& t) { t.setFullText(longText); }},
        {"larger font", [](AskAIClampedText& t) { t.setFont(themeFont(20)); }},
        {"two lines", [](AskAIClampedText& t) { t.setFullText(QStringLiteral("one\ntwo")); }},
    };
    // The height at this width beyond the height at 2000. Whatever is added equally at both widths
    // cancels out, which leaves the extra lines caused by wrapping.
    const auto tallerThanWide = [](const AskAIClampedText& label, int width) {
        return label.heightForWidth(width) - label.heightForWidth(2000);
    };
    for (const auto& [what, change] : changes) {
        // Fills any stored heights first; a label that failed to drop them on a change would then
        // give an old height below.
        for (const int width : {120, 300})
            text.heightForWidth(width);  // measured before the change
        change(text);
        AskAIClampedText fresh(text.font(), themeColor(&VORNTheme::text), maxLines);
        fresh.setFullText(text.fullText());
        for (const int width : {120, 300})
            EXPECT_EQ(tallerThanWide(text, width), tallerThanWide(fresh, width)) << what << " at " << width;
    }
}
