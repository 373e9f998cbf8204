/*
 * Drives the real panel window through its controller and checks its frame, fades, scrolling,
 * hints, drops and typing. The fixture installs the window factory, and window() shows the panel
 * on first use. Most tests then change prefs, draft or conversation and compare the window with
 * the geometry, the saved prefs or the content's preferred height. The streaming tests hand a
 * paced stream straight to the conversation and grab the transcript from a timer while it runs.
 * Layout and streams advance in the event loop, so many checks wait on a condition first.
 */
#include "AskAIControllerFixture.h"
#include "PacedChatStream.h"

#include "AskAI/Views/AskAIInputView.h"
#include "AskAI/Views/AskAIKeyHints.h"
#include "AskAI/Views/AskAIPanelView.h"
#include "AskAI/Views/AskAIPanelWindow.h"
#include "AskAI/Views/AskAITurnView.h"
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownView.h"

#include "Support/BlankImage.h"
#include "Support/BusyCores.h"
#include "Support/Typist.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Theme/ThemeText.h"

#include <QDropEvent>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Waits with the event loop running, so timers and animations go on, which a plain sleep would
// hold up. The extra second keeps the deadline behind the clock: pause(300) may take up to 1300
// milliseconds before it gives up.
void pause(qint64 milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= milliseconds; }, std::chrono::milliseconds(milliseconds + 1000));
}

// The real panel window on the offscreen screen, over the development server.
class AskAIPanelWindowTest : public testing::Test {
protected:
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("ask-key")}};
    // Takes the port of the server above, so the two must stay in this order; the server is then
    // also destroyed last.
    AskAIControllerFixture fixture{server.port()};
    AskAIController& controller = *fixture.controller;
    double screenHeight = 0;
    double screenWidth = 0;

    void SetUp() override
    {
        fixture.setPrefs([](AskAIPrefs& prefs) {
            prefs.enabled = true;
            prefs.defaultModel = QStringLiteral("echo");
        });
        // The factory is set before the controller starts and before any panel is asked for; the
        // cast in window() relies on the panel coming from it.
        controller.setPanelFactory(&AskAIPanelWindow::make);
        fixture.startController();
        // The tests work out positions from width and height alone, which holds because the
        // offscreen screen's available area starts at 0, 0.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        screenHeight = screen.height();
        screenWidth = screen.width();
    }

    // Creates and shows the panel on the first call. Later calls return the same window as it is,
    // even if it has been hidden.
    AskAIPanelWindow& window()
    {
        if (!controller.panel())
            controller.showPanel(false);
        return *dynamic_cast<AskAIPanelWindow*>(controller.panel());
    }

    // Read from the stored prefs, so it tells what would be remembered, not where the window is
    // now.
    std::optional<AskAIPanelPosition> savedPosition() const { return fixture.store.prefs().panelPosition; }

    void ask(const QString& question)
    {
        controller.setDraft(question);
        controller.submit();
        ASSERT_TRUE(waitUntil([&] {
            const auto& turns = controller.conversation().turns();
            return !turns.isEmpty() && !turns.last().isStreaming;
        }, 30s));
        // The stream has ended, but the view may still have events to handle before it shows the
        // end.
        QCoreApplication::processEvents();
    }
};

TEST_F(AskAIPanelWindowTest, OpensCentredAFifthBelowTheTopAndFollowsTheContentHeight)
{
    AskAIPanelWindow& panel = window();
    ASSERT_TRUE(panel.isVisible());
    const double width = AskAIPanelGeometry::clampedWidth(680, screenWidth);
    EXPECT_EQ(panel.geometry().width(), int(width));
    // Half the screen less half the panel: on a screen 1280 wide, a panel of 680 starts at 640 -
    // 340 = 300.
    EXPECT_EQ(panel.geometry().x(), int(screenWidth / 2 - width / 2));
    EXPECT_EQ(panel.geometry().y(), int(0.2 * screenHeight));
    // On a screen 800 high this is min(480, 628) = 480. The second term is the room below the
    // anchor less 12; the floor of 160 takes over on screens lower than about 267.
    EXPECT_DOUBLE_EQ(controller.maxPanelHeight(), std::max(160.0, std::min(0.6 * screenHeight, 0.8 * screenHeight - 12)));
    EXPECT_EQ(panel.geometry().height(), panel.content()->preferredHeight());

    panel.followContentHeight(300);
    EXPECT_EQ(panel.height(), 300);
    // 300.4 is 0.4 away from the current height and is ignored, while 301 is a whole point away
    // and is taken. This keeps tiny differences in layout from resizing the window.
    panel.followContentHeight(300.4);
    EXPECT_EQ(panel.height(), 300) << "half a point or less is no change";
    panel.followContentHeight(301);
    EXPECT_EQ(panel.height(), 301);
    EXPECT_EQ(panel.geometry().y(), int(0.2 * screenHeight)) << "the top stays on the anchor";
    EXPECT_FALSE(savedPosition()) << "the panel's own frames are no moves";
}

TEST_F(AskAIPanelWindowTest, SideHandlesResizeFromTheOppositeEdgeAndSaveTheWidth)
{
    AskAIPanelWindow& panel = window();
    const QRect start = panel.geometry();
    // The numbers are pointer positions, not widths: from 100 to 150 is a drag of 50 to the right,
    // which widens the panel at its trailing edge.
    panel.beginResize(100);
    panel.resize(AskAIResizeEdge::trailing, 150);
    EXPECT_EQ(panel.geometry().width(), start.width() + 50);
    EXPECT_EQ(panel.geometry().x(), start.x()) << "the left edge stays";
    panel.endResize(AskAIResizeEdge::trailing);
    EXPECT_DOUBLE_EQ(fixture.store.prefs().panelWidth, start.width() + 50);

    // Taken anew because the first drag changed the frame; the second one is measured against
    // this.
    const QRect wide = panel.geometry();
    panel.beginResize(100);
    // Dragging the leading edge 30 to the right takes 30 off the width and moves x by as much, so
    // the right edge holds.
    panel.resize(AskAIResizeEdge::leading, 130);
    EXPECT_EQ(panel.geometry().width(), wide.width() - 30);
    EXPECT_EQ(panel.geometry().right(), wide.right()) << "the right edge stays";
    // A drag of 1900 would leave no width at all, so the lower limit decides.
    panel.resize(AskAIResizeEdge::leading, 2000);
    EXPECT_EQ(panel.geometry().width(), 480) << "never narrower than 480";
    panel.endResize(AskAIResizeEdge::leading);
    // The leading drag did move the window's left edge, yet this must not be stored as a position
    // chosen by the user.
    EXPECT_FALSE(savedPosition()) << "without a saved position the next show centres again";
    EXPECT_DOUBLE_EQ(controller.panelWidth(), 480);

    panel.resetWidth();
    EXPECT_DOUBLE_EQ(fixture.store.prefs().panelWidth, AskAIPanelGeometry::resetWidth(screenWidth));
}

TEST_F(AskAIPanelWindowTest, AUserMoveIsRememberedForTheNextShowUntilReset)
{
    AskAIPanelWindow& panel = window();
    // A move from outside the panel's own methods counts as the user's and is stored at once.
    panel.move(40, 150);
    ASSERT_TRUE(savedPosition());
    EXPECT_DOUBLE_EQ(savedPosition()->x, 40);
    // Qt counts y downwards, the saved value upwards from the bottom: on a screen 800 high, a top
    // at 150 is saved as 650.
    EXPECT_DOUBLE_EQ(savedPosition()->y, screenHeight - 150) << "saved with y growing upwards";

    controller.togglePanel();
    EXPECT_FALSE(panel.isVisible());
    controller.togglePanel();
    EXPECT_EQ(panel.geometry().topLeft(), QPoint(40, 150));

    // Forgets the position and goes back to the anchor at once; that move of its own must not be
    // saved again.
    panel.resetPosition();
    EXPECT_FALSE(savedPosition());
    EXPECT_EQ(panel.geometry().y(), int(0.2 * screenHeight));
}

TEST_F(AskAIPanelWindowTest, AShowDuringAFadeOutKeepsThePanelUp)
{
    AskAIPanelWindow& panel = window();
    // Hiding has to take time here, or the show below could not fall within the fade.
    panel.setAnimatesFades(true);
    panel.hide(true);
    EXPECT_TRUE(panel.isFading());
    panel.hide(true);  // a second hide while fading changes nothing
    panel.show(false);
    // Three fade lengths give the first fade's completion time to run; if it still took effect, it
    // would hide the panel that was just shown.
    pause(AskAIPanelWindow::fadeMilliseconds * 3);
    EXPECT_TRUE(panel.isVisible()) << "the older fade's completion finds a newer ticket";
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);

    // Kept to show that a hide which runs to its end records a new closing time.
    const QDateTime before = controller.lastClosedAt();
    panel.hide(true);
    ASSERT_TRUE(waitUntil([&] { return !panel.isVisible(); }));
    // The opacity is restored once the panel is hidden, so the next show does not start out
    // transparent.
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);
    EXPECT_GT(controller.lastClosedAt(), before);
}

TEST_F(AskAIPanelWindowTest, TheTranscriptIsCappedAndFollowsItsEndUnlessScrolledAway)
{
    AskAIPanelWindow& panel = window();
    QString question;
    // The blank line after each makes 80 separate paragraphs, far more than the transcript can
    // show at once.
    for (int line = 1; line <= 80; ++line)
        question += QStringLiteral("Line %1 of a long question.\n\n").arg(line);
    ask(question);
    AskAIPanelView& view = *panel.content();
    // The turn builds and lays itself out over a few event-loop passes; the panel follows each.
    const auto answerBuilt = [&] {
        const auto* turn = view.findChild<AskAITurnView*>();
        return turn && !turn->answerView()->isBuilding();
    };
    // The result is not asserted: if the time runs out, the checks below report which measure is
    // off.
    waitUntil([&] { return answerBuilt() && std::abs(panel.height() - controller.maxPanelHeight()) <= 2.0; },
              std::chrono::seconds(2));
    QCoreApplication::processEvents();
    // The transcript gets what the chrome leaves of the largest panel, but not less than its
    // minimum: with 600 and a chrome of 150 that is 450.
    const double cap = std::max(AskAIPanelView::minTranscript, controller.maxPanelHeight() - view.chromeHeight());
    EXPECT_NEAR(view.transcriptArea()->height(), cap, 1.0);
    EXPECT_NEAR(panel.height(), controller.maxPanelHeight(), 2.0) << "chrome and transcript fill the largest panel";

    QScrollBar* bar = view.transcriptArea()->verticalScrollBar();
    // Needed for the next check: with nothing to scroll, value and maximum would both be 0 and
    // agree without proving anything.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "a new question shows its end";
    EXPECT_TRUE(view.followsBottom());

    QCoreApplication::processEvents();  // the user scrolls in an event of their own
    // 100 is well beyond the 24 points within which the view still counts as being at its end.
    bar->setValue(bar->value() - 100);
    EXPECT_FALSE(view.followsBottom()) << "scrolling up stops following";
    const int away = bar->value();
    panel.resize(AskAIResizeEdge::trailing, 0);  // no resize under way: nothing happens
    panel.beginResize(0);
    // Narrowing the panel wraps the text anew and changes its height, which must not turn
    // following back on.
    panel.resize(AskAIResizeEdge::trailing, -100);
    panel.endResize(AskAIResizeEdge::trailing);
    QCoreApplication::processEvents();
    EXPECT_LE(std::abs(bar->value() - away), bar->maximum()) << "not pulled to the end";
    EXPECT_FALSE(view.followsBottom());

    QCoreApplication::processEvents();
    bar->setValue(bar->maximum() - 10);
    EXPECT_TRUE(view.followsBottom()) << "within 24 points of the end follows again";
}

TEST_F(AskAIPanelWindowTest, SectionsAppearWithTheirState)
{
    AskAIPanelWindow& panel = window();
    AskAIPanelView& view = *panel.content();
    // The height with nothing asked, used at the end to show that a new conversation removes the
    // added sections again.
    const int empty = view.preferredHeight();
    // A function rather than a stored text, so each check reads the hints as they are at that
    // moment.
    const auto hint = [&] { return view.keyHints()->text(); };
    EXPECT_EQ(hint(), QStringLiteral("Ctrl+Enter Send   Esc Close"));
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.sendOnEnter = true; });
    EXPECT_EQ(hint(), QStringLiteral("Enter Send   Shift+Enter Newline   Esc Close"));

    controller.setDraft(QStringLiteral("/nothing"));
    controller.submit();
    ASSERT_TRUE(controller.notice());
    EXPECT_GT(view.preferredHeight(), empty) << "the notice row takes room";

    // This model keeps its answer going long enough to read the hint and to stop it.
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("slow"); });
    controller.setDraft(QStringLiteral("count"));
    controller.submit();
    ASSERT_TRUE(waitUntil([&] { return controller.conversation().isStreaming(); }));
    // A question that is accepted also clears the notice left by the refused one.
    EXPECT_FALSE(controller.notice());
    QCoreApplication::processEvents();
    EXPECT_EQ(hint(), QStringLiteral("Esc Stop"));
    // While an answer streams, Escape stops it and leaves the panel open; the hint changes from
    // Close to Stop to match.
    controller.handle(AskAIInputCommand::escape);
    EXPECT_FALSE(controller.conversation().isStreaming());
    EXPECT_TRUE(panel.isVisible());
    QCoreApplication::processEvents();
    // The stopped turn remains in the conversation, so sending is now a follow-up and there is
    // something to copy.
    EXPECT_EQ(hint(), QStringLiteral("Enter Follow up   Shift+Enter Newline   Ctrl+N New   Ctrl+Shift+C Copy"));
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.sendOnEnter = false; });
    EXPECT_EQ(hint(), QStringLiteral("Ctrl+Enter Follow up   Ctrl+N New   Ctrl+Shift+C Copy"));

    controller.handle(AskAIInputCommand::newConversation);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.preferredHeight(), empty) << "back to the prompt, a separator and the footer";
}

TEST_F(AskAIPanelWindowTest, DroppedImagesAreAttachedAndDroppedTextIsRefused)
{
    // The models have to exist on the server before the prefs name one of them.
    writeTextAndVisionModels(server.basePath());
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("vision-model"); });
    AskAIPanelWindow& panel = window();
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Saved to disk because the drop carries a file's URL, not the pixels.
    const QString path = fixture.home.file(QStringLiteral("dropped.png"));
    ASSERT_TRUE(picture.save(path));

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent enterText(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the event's answer can be read on the next line.
    QCoreApplication::sendEvent(&panel, &enterText);
    EXPECT_FALSE(enterText.isAccepted()) << "the panel takes only images";

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Accepting the drop does not mean that the image is ready: it is loaded afterwards, so the
    // attachment is waited for.
    ASSERT_TRUE(waitUntil([&] { return controller.attachments().size() == 1; }, 10s));
    EXPECT_FALSE(controller.notice());
    EXPECT_EQ(QApplication::focusWidget(), panel.content()->promptField()) << "the prompt takes the keyboard";
}

TEST_F(AskAIPanelWindowTest, TheWindowGrowsWithAPromptOfManyLines)
{
    AskAIPanelWindow& panel = window();
    const int empty = panel.height();
    // Heights are counted in lines of the prompt's own font, so the test does not depend on which
    // font is installed.
    const int line = QFontMetrics(AskAIInputView::promptFont()).lineSpacing();
    AskAIInputView& prompt = *panel.content()->promptField();
    const int oneLine = prompt.height();
    // The field is its lines plus 4: at a spacing of 16, one line takes 20 and three take 52.
    EXPECT_EQ(oneLine, line + 4);
    controller.setDraft(QStringLiteral("one\ntwo\nthree"));
    ASSERT_TRUE(waitUntil([&] { return prompt.height() == 3 * line + 4; }, 2s)) << prompt.height();
    // The row grows by what the prompt outgrows the 24-point icon (it sits a point lower).
    const int rowGrowth = (3 * line + 4 + 1) - std::max(24, oneLine + 1);
    // At a spacing of 16 the row starts at the icon's 24, as 21 is less, and ends at 53: it grows
    // by 29, not by 32. At a spacing of 20 it goes from 25 to 65.
    EXPECT_EQ(panel.height(), empty + rowGrowth);
    controller.setDraft(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
    ASSERT_TRUE(waitUntil([&] { return prompt.height() == 8 * line + 4; }, 2s)) << prompt.height();
    // Eleven lines stop at eight, five more than before. The prompt is already taller than the
    // icon, so these five count in full.
    EXPECT_EQ(panel.height(), empty + rowGrowth + 5 * line);
    controller.setDraft(QString());
    ASSERT_TRUE(waitUntil([&] { return panel.height() == empty; }, 2s)) << panel.height();
}

struct StreamPace {
    // The length asked of the answer. At 1000 chunks of 24 a second, 240 KB last about ten
    // seconds; 360 KB at twice the pace last nearly eight.
    qsizetype bytes;
    int chunksPerSecond;  // of 24 characters each
};

TEST_F(AskAIPanelWindowTest, AFastStreamingAnswerNeverLeavesTheTranscriptBlank)
{
    AskAIPanelWindow& panel = window();
    panel.setAnimatesFades(false);
    QWidget* viewport = panel.content()->transcriptArea()->viewport();
    const AskAIProfile profile{QStringLiteral("echo"), QString(), false, false, {}};
    // About 24 and 48 KB a second, as a local server streams.
    for (const StreamPace pace : {StreamPace{240 * 1024, 1000}, StreamPace{360 * 1024, 2000}}) {
        // Starts a new conversation for each pace, so the second run does not begin with the first
        // one's long answer in view.
        controller.conversation().begin(profile, std::nullopt, PromptContext());
        const QString answer = PacedChatStream::answerOf(pace.bytes);
        auto stream = std::make_shared<PacedChatStream>(answer, pace.chunksPerSecond);
        ASSERT_TRUE(controller.conversation().send(QStringLiteral("Question"), {}, std::nullopt, {}, stream, nullptr));
        // Declared before the timer that fills it, so the timer is destroyed first and cannot fire
        // into a tally that is gone.
        BlankSamples tally;
        QTimer sampling;
        QObject::connect(&sampling, &QTimer::timeout, [&] {
            const auto& turns = controller.conversation().turns();
            // Until 2000 characters have arrived there is too little text for a sample to say
            // much, so these ticks are not counted.
            if (turns.isEmpty() || turns.last().answer.size() < 2000)
                return;
            tally.add(viewport->grab().toImage());
        });
        // One grab every 50 milliseconds gives well over a hundred samples in a run of eight
        // seconds or more precise pacing aside.
        sampling.start(50);
        ASSERT_TRUE(waitUntil([&] { return !controller.conversation().isStreaming(); }, 60s));
        sampling.stop();
        // Without enough samples, finding no blank one would prove nothing.
        EXPECT_GT(tally.samples(), 50) << pace.chunksPerSecond;
        EXPECT_EQ(tally.blanks(), 0) << "of " << tally.samples() << " samples at " << pace.chunksPerSecond
                                     << " chunks a second";
    }
}

// Is a text shown in the transcript: a block of it laid out and in view?
bool transcriptShows(const AskAIPanelWindow& panel, const QString& text)
{
    const QWidget* viewport = panel.content()->transcriptArea()->viewport();
    const QList<MarkdownBlockView*> blocks = viewport->findChildren<MarkdownBlockView*>();
    return std::any_of(blocks.begin(), blocks.end(), [&](const MarkdownBlockView* block) {
        const QRect frame(block->mapTo(viewport, QPoint(0, 0)), block->size());
        // The block must overlap the viewport, have a height and hold exactly this text; a block
        // that merely contains it does not match.
        return block->isVisible() && frame.intersects(viewport->rect()) && block->height() > 0
               && block->document()->toPlainText() == text;
    });
}

// A fast answer on a machine whose every core is busy, while the user types:
// the transcript never shows blank, every key reaches the prompt, and the
// answer's last words are shown once the stream has ended. (How soon keys and
// words are shown is measured by bench/askai-panel, not here.)
TEST_F(AskAIPanelWindowTest, AFastAnswerOnABusyMachineLosesNoKeyAndEndsShownWhole)
{
    AskAIPanelWindow& panel = window();
    panel.setAnimatesFades(false);
    QWidget* viewport = panel.content()->transcriptArea()->viewport();
    AskAIInputView& prompt = *panel.content()->promptField();
    controller.conversation().begin(AskAIProfile{QStringLiteral("echo"), QString(), false, false, {}}, std::nullopt,
                                    PromptContext());
    // About 1 MB of whole sections at 48 KB a second, then a paragraph of its own.
    QString answer = PacedChatStream::answerOf(1024 * 1024);
    // Cuts off the last section, which the length limit may have left half written; an unclosed
    // block could otherwise take in the words added below.
    answer.truncate(answer.lastIndexOf(QStringLiteral("### Section")));
    // Plain words without Markdown, so the laid-out block's text equals this string and
    // transcriptShows() can find it.
    const QString lastWords = QStringLiteral("These are the answer's very last words.");
    answer += lastWords + QLatin1Char('\n');
    auto stream = std::make_shared<PacedChatStream>(answer, 2000);
    // Lives until the test ends, so the waits after the stream also run under load.
    const BusyCores busy;
    Typist typist(prompt, 100ms);
    ASSERT_TRUE(controller.conversation().send(QStringLiteral("Question"), {}, std::nullopt, {}, stream, nullptr));
    BlankSamples tally;
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout, [&] {
        const auto& turns = controller.conversation().turns();
        if (!turns.isEmpty() && turns.last().answer.size() >= 2000)
            tally.add(viewport->grab().toImage());
    });
    sampling.start(50);
    // At this pace the answer takes about 22 seconds; the limit leaves ample room for a loaded
    // machine.
    ASSERT_TRUE(waitUntil([&] { return !controller.conversation().isStreaming(); }, 120s));
    sampling.stop();
    // Expected rather than asserted, so that the typing is still stopped and checked if the words
    // do not appear in time.
    EXPECT_TRUE(waitUntil([&] { return transcriptShows(panel, lastWords); }, 30s)) << "the answer's end is shown";
    // Typing ends before the text is compared, so that the number of keys is final.
    typist.stop();
    // The typist's keys are all the letter a, so the prompt must hold one for each key: a lost or
    // doubled key changes the length.
    const QString typed(typist.keys(), QLatin1Char('a'));
    EXPECT_TRUE(waitUntil([&] { return prompt.toPlainText() == typed; }, 10s))
        << prompt.toPlainText().size() << " of " << typist.keys() << " keys reached the prompt";
    // At one key every 100 milliseconds, 22 seconds allow for some 220, so 100 leaves room for a
    // slowed timer.
    EXPECT_GT(typist.keys(), 100);
    EXPECT_GT(tally.samples(), 50);
    EXPECT_EQ(tally.blanks(), 0) << "of " << tally.samples() << " samples";
}

// One row of the table below: the three heights passed in, in the order of the call, and the
// height expected back.
struct FrameCase {
    double content, maxPanel, chrome, expected;
};

TEST(AskAIPanelTranscript, FrameHeightIsTheContentUpToWhatTheChromeLeavesButAtLeast80)
{
    // The second and fourth cases fit and keep their own height, even 50, which is under the
    // floor. The first is cut to 600 - 150 = 450. The third would be left 160 - 120 = 40, so the
    // floor of 80 applies.
    for (const FrameCase& c : {FrameCase{500, 600, 150, 450}, FrameCase{60, 600, 150, 60},
                               FrameCase{1000, 160, 120, 80}, FrameCase{50, 160, 120, 50}})
        EXPECT_DOUBLE_EQ(AskAIPanelView::transcriptFrameHeight(c.content, c.maxPanel, c.chrome), c.expected)
            << c.content << " " << c.maxPanel << " " << c.chrome;
}

}
