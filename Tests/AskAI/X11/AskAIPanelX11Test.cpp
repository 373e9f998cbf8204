/*
 * Drives the Ask AI panel from outside: xdotool sends keys and pointer moves to the X server, the
 * controller and the panel react, and a development server answers the questions. AskAIPanelX11
 * builds the store, the services and the controller for each test; pressHotKey opens the panel and
 * askAndWait puts a question through it. These steps cross to other processes and back, so the
 * tests poll with waitUntil, and use pause where they must show that something does not happen.
 * Derived fixtures add compositors and the ways of closing the panel.
 */
#include "AppView/AppServices.h"
#include "AppView/AppServicesFactories.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/HotKeyKeys.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/Views/AskAIPanelView.h"
#include "AskAI/Views/AskAIPanelWindow.h"
#include "AskAI/Views/AskAITurnView.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/VORNTheme.h"
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownView.h"
#include "AskAI/Views/AskAIClampedText.h"
#include "AskAI/Views/AskAIInputView.h"
#include "Config/AppConfig.h"

#include "RunningCompositor.h"
#include "Support/X11/CountingClient.h"
#include "Support/X11/StandInCompositor.h"
#include "TextBehind.h"
#include "Support/X11/X11Input.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Must name the same keys as the ctrl+alt+a that pressHotKey sends, or the panel would not open.
const HotKeyCombo kCtrlAltA{0, HotKeyKeys::control | HotKeyKeys::option, QStringLiteral("A")};

// The app's Ask AI controller with the real shortcut and the real panel,
// against the development server, on the test's own X desktop with openbox.
class AskAIPanelX11 : public testing::Test {
protected:
    // SetUp gives the same key to AppConfig, so the app's requests match what the server was told
    // to expect.
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("ask-key")}};
    TempHome home;
    // Its file lies in the temporary home, so home has to be constructed first.
    AskAIStore store{home.file(QStringLiteral("ask-ai.json"))};
    std::unique_ptr<AppServices> services;
    // Declared last and so destroyed first, as it was handed the store and the services.
    std::unique_ptr<AskAIController> controller;

    void SetUp() override
    {
        // The preferences are in place before start, since the hot key is already expected to work
        // when start returns.
        store.update([](AskAIPrefs& prefs) {
            prefs.enabled = true;
            prefs.defaultModel = QStringLiteral("echo");
            prefs.hotKey = kCtrlAltA;
        });
        AppConfig config;
        config.basePath = home.path() + QStringLiteral("/base");
        config.port = server.port();
        config.apiKey = QStringLiteral("ask-key");
        services = std::make_unique<AppServices>(config, nullptr, AppServicesFactories{});
        controller = std::make_unique<AskAIController>(store);
        controller->setPanelFactory(&AskAIPanelWindow::make);
        controller->start(*services, [] {});
        // If the shortcut could not be taken, later waits would merely time out; stopping here
        // gives the reason.
        ASSERT_FALSE(controller->hotKeyError()) << controller->hotKeyError()->toStdString();
    }

    void TearDown() override
    {
        // gtest runs TearDown even when SetUp stopped early, and the controller may not exist
        // then.
        if (controller)
            controller->shutdown();
    }

    // Null while the controller has no panel, since a dynamic_cast of null gives null.
    AskAIPanelWindow* panel() const { return dynamic_cast<AskAIPanelWindow*>(controller->panel()); }

    // Asks both the X server and Qt where the focus is. The two change at different moments, and
    // keys sent when only one of them has switched could miss the prompt.
    bool panelHasKeyboard() const
    {
        AskAIPanelWindow* window = panel();
        return window && window->isVisible() && focusedWindow() == window->winId() &&
               QGuiApplication::focusWindow() == window->windowHandle();
    }

    // A key press through the X server, so the global shortcut is tested along with the panel.
    void pressHotKey() { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+a")}); }

    // The question typed into the panel, opened by the hot key unless it is open already.
    void askAndWait(const QString& question)
    {
        // The hot key toggles, so pressing it with the panel already open would close it.
        if (!panelHasKeyboard())
            pressHotKey();
        // A failed ASSERT in this helper returns from the helper alone; the calling test goes on
        // and fails at its own checks.
        ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
        controller->setDraft(question);
        controller->submit();
        // A turn that ended in an error has stopped streaming too, so a test that needs an answer
        // checks turn.error itself.
        ASSERT_TRUE(waitUntil([&] {
            const auto& turns = controller->conversation().turns();
            return !turns.isEmpty() && !turns.last().isStreaming;
        }, 30s));
    }

    void clickAt(QPoint global)
    {
        // A click lands wherever the pointer is, so the move has to come first.
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Typing reaches the prompt: the draft takes the text.
    bool typingReachesThePrompt(const QString& text)
    {
        const QString before = controller->draft();
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
        // The comparison is exact: a doubled, lost or misplaced letter fails just as no letter at
        // all does.
        return waitUntil([&] { return controller->draft() == before + text; }, 5s);
    }
};

// Counts the layout requests that reach the panel's widgets.
class LayoutRequests : public QObject {
public:
    // A filter on the application sees the events of widgets created later as well, which a filter
    // on the panel alone would not.
    explicit LayoutRequests(QWidget& window) : panel(window) { qApp->installEventFilter(this); }
    ~LayoutRequests() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type check makes the cast valid, and window() leaves out widgets that belong to
        // other windows.
        if (event->type() == QEvent::LayoutRequest && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &panel) {
            ++count;
        }
        // The event goes on to its widget; swallowing it would stop the very layout that is being
        // counted.
        return false;
    }

private:
    QWidget& panel;
};

// Waits with the event loop running, unlike a sleep, so the panel has the chance to react wrongly.
// The limit is a second longer than the time asked for, so that the clock ends the wait and not
// the limit.
void pause(std::chrono::milliseconds time)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= time.count(); }, time + 1s);
}

TEST_F(AskAIPanelX11, TheHotKeyGivesThePanelTheKeyboardAndAnotherWindowTakesItAway)
{
    // Another application is in front first.
    QProcess other;
    // This test program started again with --paint plays the other application. It has to be a
    // separate process, because the panel treats windows of its own process differently. Its first
    // output says that it is up.
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paint"), QStringLiteral("gray")});
    ASSERT_TRUE(other.waitForReadyRead(10'000));
    // In X a focus of 0 means no window and 1 means whichever window is under the pointer, so only
    // a larger number is a window's id.
    ASSERT_TRUE(waitUntil([] { return focusedWindow() > 1; }, 10s));
    const quint64 front = focusedWindow();

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s)) << "focused " << focusedWindow();
    EXPECT_TRUE(panel()->content()->isVisible());
    EXPECT_TRUE(panel()->windowFlags() & Qt::WindowStaysOnTopHint);
    QProcess desktop;
    desktop.start(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), QString::number(panel()->winId()), QStringLiteral("_NET_WM_DESKTOP")});
    desktop.waitForFinished();
    // 4294967295 is 0xFFFFFFFF, the value of _NET_WM_DESKTOP for a window that is on all desktops.
    EXPECT_TRUE(desktop.readAllStandardOutput().contains("4294967295")) << "on every workspace";

    // The other application's window is clicked into: the panel goes at once.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(front)});
    ASSERT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 10s));

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 10s)) << "the hot key toggles";
    // Ended and waited for here, so that its window does not stay in front of the next test.
    other.kill();
    other.waitForFinished();
}

TEST_F(AskAIPanelX11, OurOwnWindowTakingTheKeyboardLeavesThePanelUpUntilAnotherApplicationTakesIt)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paint"), QStringLiteral("gray")});
    ASSERT_TRUE(other.waitForReadyRead(10'000));
    ASSERT_TRUE(waitUntil([] { return focusedWindow() > 1; }, 10s));
    const quint64 front = focusedWindow();
    // A window of this process, as the main window is.
    QWidget own;
    own.setWindowTitle(QStringLiteral("Own window"));
    own.setGeometry(60, 60, 320, 200);
    own.show();
    // The window manager can only activate a window that is on the screen, so this must come
    // before xdotool names it.
    ASSERT_TRUE(waitUntil([&] { return own.windowHandle()->isExposed(); }, 10s));

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(own.winId())});
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == own.winId(); }, 10s));
    // A wait for a condition cannot prove that nothing happens, so the panel gets half a second in
    // which it could wrongly hide.
    pause(500ms);
    EXPECT_TRUE(panel()->isVisible()) << "a window of our own is not another application";

    // Back to the panel, and from there to our window and on to another application.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(panel()->winId())});
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(own.winId())});
    pause(300ms);
    ASSERT_TRUE(panel()->isVisible());
    // The panel has already lost the keyboard to our own window, so it gets no further focus loss
    // of its own to react to. It must still notice that the keyboard has now left the whole
    // application.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(front)});
    EXPECT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 10s)) << "another application's window took the keyboard";

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(front)});
    EXPECT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 10s)) << "straight from the panel to another application";
    other.kill();
    other.waitForFinished();
}

TEST_F(AskAIPanelX11, ATypedQuestionStreamsItsAnswerAndEscapeCloses)
{
    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("what is up")});
    ASSERT_TRUE(waitUntil([&] { return controller->draft() == QStringLiteral("what is up"); }, 10s))
        << controller->draft().toStdString();
    // Measured with the question typed but not yet sent, so any growth seen later comes from the
    // turn.
    const int emptyHeight = panel()->height();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
    ASSERT_TRUE(waitUntil([&] {
        const auto& turns = controller->conversation().turns();
        return !turns.isEmpty() && !turns.last().isStreaming;
    }, 30s));
    // The default model set in SetUp is echo, which answers with the question, so the expected
    // text is known.
    EXPECT_EQ(controller->conversation().turns().last().answer, QStringLiteral("what is up"));
    EXPECT_TRUE(controller->draft().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return panel()->height() > emptyHeight; }, 5s)) << "the panel grows with the answer";

    // Moved by the user, the panel is remembered there with its width.
    const QPoint moved(120, 90);
    // A move made in code passes for the user's here: the panel saves its position when it finds
    // itself moved, a little later, hence the wait.
    panel()->move(moved);
    ASSERT_TRUE(waitUntil([&] { return store.prefs().panelPosition.has_value(); }, 5s));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 5s)) << "Escape with nothing running closes";
    // Writes out what the store still holds back, so that the file read next has the new position.
    store.flush();
    const QJsonObject saved = TestFiles::readJsonObject(home.file(QStringLiteral("ask-ai.json")));
    EXPECT_TRUE(saved.contains(QStringLiteral("panelPosition"))) << QJsonDocument(saved).toJson().toStdString();
    // 680 is the panel's standard width, saved along with the position although only the position
    // changed.
    EXPECT_DOUBLE_EQ(saved[QStringLiteral("panelWidth")].toDouble(), 680);

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    EXPECT_EQ(panel()->geometry().topLeft(), moved) << "the next show opens where the user left it";
}

TEST_F(AskAIPanelX11, TheDragHandlesMenuResetsTheWidthWithoutClosingThePanel)
{
    // Any width other than 680 would do; the reset needs something to undo.
    store.update([](AskAIPrefs& prefs) { prefs.panelWidth = 900; });
    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    ASSERT_EQ(panel()->width(), 900);
    QWidget* handle = panel()->findChild<QWidget*>(QStringLiteral("askai.panel.drag"));
    ASSERT_TRUE(handle);
    const QPoint centre = handle->mapToGlobal(handle->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
    // Button 3 is the right button, which opens the context menu.
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5s));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Reset Position"));
    EXPECT_TRUE(panel()->isVisible()) << "the menu does not take the panel away";
    // Triggering an action in code does not close the menu as a click would, so the menu is closed
    // by hand.
    menu->actions()[1]->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return panel()->width() == 680; }, 5s));
    EXPECT_DOUBLE_EQ(store.prefs().panelWidth, 680);
    EXPECT_TRUE(panel()->isVisible());
}


TEST_F(AskAIPanelX11, AnOpenPanelWithAFinishedAnswerDoesNoWork)
{
    askAndWait(QStringLiteral("A short question, answered and left open."));
    // The layout of the finished answer may still be settling; counting starts only after that.
    pause(500ms);
    LayoutRequests requests(*panel());
    pause(1s);
    EXPECT_EQ(requests.count, 0) << "the panel lays itself out only when something changed";
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(AskAIPanelX11, DraggingTheBubbleMovesThePanelWithoutHidingIt)
{
    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    const QPoint before = panel()->geometry().topLeft();
    QWidget* handle = panel()->findChild<QWidget*>(QStringLiteral("askai.panel.drag"));
    ASSERT_TRUE(handle);
    const QPoint start = handle->mapToGlobal(handle->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // The window manager holds the keyboard for as long as the drag lasts.
    for (int step = 1; step <= 6; ++step) {
        // The pauses spread the moves out, so that the window manager sees a drag with steps and
        // not one jump.
        pause(100ms);
        xdotool({QStringLiteral("mousemove"), QString::number(start.x() - 20 * step),
                 QString::number(start.y() + 15 * step)});
    }
    pause(300ms);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return panel()->geometry().topLeft() != before; }, 5s));
    // Gives a wrong reaction to the end of the drag time to show before the panel is checked.
    pause(300ms);
    EXPECT_TRUE(panel()->isVisible()) << "a window manager's move is no leaving";
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 5s)) << "focused " << focusedWindow();
    // Six steps of 20 left and 15 down make 120 and 90. The window manager does the moving, so a
    // few pixels of slack are allowed.
    EXPECT_NEAR(panel()->x(), before.x() - 120, 4);
    EXPECT_NEAR(panel()->y(), before.y() + 90, 4);
    ASSERT_TRUE(store.prefs().panelPosition.has_value()) << "the moved position is saved";
    // The saved position has to be where the panel really ended up, which may differ slightly from
    // the pointer's path.
    EXPECT_DOUBLE_EQ(store.prefs().panelPosition->x, panel()->x());
    EXPECT_TRUE(typingReachesThePrompt(QStringLiteral("moved")));
}

TEST_F(AskAIPanelX11, ClicksInTheTranscriptLeaveTheKeyboardInThePrompt)
{
    askAndWait(QStringLiteral("Something to copy."));
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 5s));
    auto* turn = panel()->findChild<AskAITurnView*>();
    ASSERT_TRUE(turn);
    ASSERT_TRUE(waitUntil([&] { return turn->copyButton()->isVisible(); }, 5s));
    CopyIconButton* copy = turn->copyButton();
    // Once the panel has taken its height for the answer.
    pause(300ms);
    // Emptied first, so that the text found below can only come from this click.
    QGuiApplication::clipboard()->clear();
    clickAt(copy->mapToGlobal(copy->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == QStringLiteral("Something to copy."); }, 5s))
        << "the click reached the button";
    EXPECT_TRUE(typingReachesThePrompt(QStringLiteral("after copy")));

    // The empty room of the transcript, right of the copied answer.
    QScrollArea* transcript = panel()->content()->transcriptArea();
    clickAt(transcript->mapToGlobal(QPoint(transcript->width() - 30, 8)));
    EXPECT_TRUE(typingReachesThePrompt(QStringLiteral(" and a click")));
    // A plain click on the answer's words selects nothing: the prompt keeps the keyboard.
    MarkdownBlockView* words = turn->answerView()->findChild<MarkdownBlockView*>();
    ASSERT_TRUE(words);
    const QPoint onWords = words->mapToGlobal(QPoint(12, words->height() / 2));
    clickAt(onWords);
    EXPECT_TRUE(typingReachesThePrompt(QStringLiteral(" and the words"))) << "a click on the answer's words";
    // A double click selects (a click more, the line): the selection keeps the keyboard, and Ctrl+C copies it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    xdotool({QStringLiteral("mousemove"), QString::number(onWords.x()), QString::number(onWords.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return words->textCursor().hasSelection(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return words->hasFocus(); }, 5s)) << "the selection has the keyboard";
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")});
    // Compared with what the double click really selected, since the word under the pointer
    // depends on the font and the layout.
    const QString selected = words->textCursor().selectedText();
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == selected; }, 5s))
        << QGuiApplication::clipboard()->text().toStdString();
    // The prompt again, by the user's own click.
    const QWidget* prompt = panel()->content()->promptField();
    clickAt(prompt->mapToGlobal(prompt->rect().center()));
    // And the keyboard's commands too: Ctrl+N starts a new conversation.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")});
    ASSERT_TRUE(waitUntil([&] { return controller->conversation().turns().isEmpty(); }, 5s));
}

// What is selected in a text of the transcript: an answer's words or a label.
QString selectedIn(const QWidget& text)
{
    // Labels and answer blocks offer their selection in different ways. Any other widget gives an
    // empty string, which the waiting tests read as nothing selected.
    if (const auto* label = qobject_cast<const QLabel*>(&text))
        return label->selectedText();
    if (const auto* words = qobject_cast<const MarkdownBlockView*>(&text))
        return words->textCursor().selectedText();
    return {};
}

// A drag of the pointer over the first words of a text, or a double click on them.
void selectWithThePointer(QWidget& text, bool doubleClick)
{
    // A drag starts at the very edge, before the first letter, while a double click has to land
    // inside a word to select it.
    const QPoint from = text.mapToGlobal(QPoint(doubleClick ? 12 : 2, text.height() / 2));
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    if (doubleClick) {
        // Both clicks come from one xdotool call, so they follow each other fast enough to count
        // as a double click.
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
        return;
    }
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // Four moves of 15 pixels drag over 60. Without movement between press and release this would
    // be a plain click, which selects nothing.
    for (int step = 1; step <= 4; ++step)
        xdotool({QStringLiteral("mousemove"), QString::number(from.x() + 15 * step), QString::number(from.y())});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// The text of the last turn that a row selects in.
enum class Selected { answer, question, error };

// Gives null when the turn has no view yet, when the wanted text is not visible or when the turn
// has no error, so callers must check before they use it.
QWidget* textOfTheLastTurn(AskAIPanelWindow& panel, const AskAIConversation::Turn& turn, Selected which)
{
    // Takes the last view for the last turn, which relies on the views being children of the panel
    // in the order of the turns.
    const QList<AskAITurnView*> views = panel.findChildren<AskAITurnView*>();
    if (views.isEmpty())
        return nullptr;
    if (which == Selected::answer)
        return views.last()->answerView()->findChild<MarkdownBlockView*>();
    // A turn without an error leaves this empty, and the loop below matches no label against an
    // empty text.
    const QString wanted = which == Selected::question ? turn.question : turn.error.value_or(QString());
    // Compares the full text, because a clamped label may show only part of it.
    for (AskAIClampedText* label : views.last()->findChildren<AskAIClampedText*>())
        if (!wanted.isEmpty() && label->fullText() == wanted && label->isVisible())
            return label;
    return nullptr;
}

// After a selection in the transcript the selected text keeps the keyboard
// only for copying it and for growing it: Ctrl+C copies what the user
// selected, Shift+Right takes one more character, and typing and the panel's
// keys go on to the prompt.
TEST_F(AskAIPanelX11, KeysAfterASelectionReachThePromptAndCtrlCCopiesIt)
{
    const struct {
        const char* name;
        Selected in;
        bool doubleClick;
        bool growWithShiftRight;
        bool thenSendWithCtrlReturn;
    } rows[] = {
        {"a drag in the answer", Selected::answer, false, false, true},
        {"a double click in the answer", Selected::answer, true, false, false},
        {"a drag in the question", Selected::question, false, false, false},
        {"a drag in an error", Selected::error, false, false, false},
        {"a drag in the answer, then Shift+Right", Selected::answer, false, true, false},
        {"a drag in the question, then Shift+Right", Selected::question, false, true, false},
        {"a drag in an error, then Shift+Right", Selected::error, false, true, false},
    };
    // Each row ends with Ctrl+N and an empty draft, so the next one starts a new conversation in
    // the panel that is still open.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set anew for each row, as faults stay in force: the rows with an error get a 500 from
        // the server, and the empty object clears that again for the others.
        server.setFaults(row.in == Selected::error
                             ? QJsonObject{{QStringLiteral("POST /v1/chat/completions"),
                                            QJsonObject{{QStringLiteral("status"), 500},
                                                        {QStringLiteral("body"), QJsonObject{{QStringLiteral("detail"),
                                                                                              QStringLiteral("The model ran out of memory while loading.")}}}}}}
                             : QJsonObject{});
        askAndWait(QStringLiteral("Something to copy."));
        ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 5s));
        pause(300ms);
        const AskAIConversation::Turn turn = controller->conversation().turns().last();
        // Makes sure that the fault did its work: an error in the rows that select in one, and
        // none elsewhere.
        ASSERT_EQ(turn.error.has_value(), row.in == Selected::error);
        // The panel may replace its views while the test waits. The pointer then turns null
        // instead of dangling, and the waits below test it before using it.
        QPointer<QWidget> text = textOfTheLastTurn(*panel(), turn, row.in);
        ASSERT_TRUE(text);

        selectWithThePointer(*text, row.doubleClick);
        ASSERT_TRUE(waitUntil([&] { return text && !selectedIn(*text).isEmpty() && text->hasFocus(); }, 5s))
            << "the selection holds and has the keyboard";
        if (row.growWithShiftRight) {
            const QString before = selectedIn(*text);
            xdotool({QStringLiteral("key"), QStringLiteral("shift+Right")});
            EXPECT_TRUE(waitUntil([&] { return selectedIn(*text).size() == before.size() + 1; }, 5s))
                << selectedIn(*text).toStdString();
            // The old selection must be the start of the new one: it grew by a character at its
            // end and was not begun afresh.
            EXPECT_TRUE(selectedIn(*text).startsWith(before));
        }
        const QString selected = selectedIn(*text);
        // The rows share their text, so without another text in between a copy left from an
        // earlier row would pass.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")});
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == selected; }, 5s))
            << QGuiApplication::clipboard()->text().toStdString() << " for " << selected.toStdString();
        if (row.thenSendWithCtrlReturn) {
            // This letter stays in the draft and is the whole question that Ctrl+Return sends
            // further down.
            EXPECT_TRUE(typingReachesThePrompt(QStringLiteral("q"))) << "a letter after the copy";
            // Typing took the keyboard to the prompt, so the text is selected again: Ctrl+Return
            // has to work from a selection.
            selectWithThePointer(*text, false);
            ASSERT_TRUE(waitUntil([&] { return text && !selectedIn(*text).isEmpty() && text->hasFocus(); }, 5s));
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
            ASSERT_TRUE(waitUntil([&] {
                const auto& turns = controller->conversation().turns();
                return turns.size() == 2 && !turns.last().isStreaming;
            }, 30s)) << "Ctrl+Enter sends the draft";
            EXPECT_EQ(controller->conversation().turns().last().question, QStringLiteral("q"));
            pause(300ms);
            // The new answer has its own widget, while text still points into the first turn.
            QWidget* last = textOfTheLastTurn(*panel(), controller->conversation().turns().last(), Selected::answer);
            ASSERT_TRUE(last);
            // Puts the keyboard in a selection once more, so that Ctrl+N below is pressed from one
            // in this row as in the others.
            selectWithThePointer(*last, false);
            ASSERT_TRUE(waitUntil([&] { return !selectedIn(*last).isEmpty() && last->hasFocus(); }, 5s));
        }
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")});
        ASSERT_TRUE(waitUntil([&] { return controller->conversation().turns().isEmpty(); }, 5s)) << "Ctrl+N";
        EXPECT_TRUE(typingReachesThePrompt(QStringLiteral("z"))) << "a letter after Ctrl+N";
        // Takes the z out again, so the next row begins with an empty prompt.
        controller->setDraft(QString());
    }
    server.setFaults({});
}

// The images a completion request carried, decoded, in the order of its
// messages: a follow-up's request carries the earlier turns' images too.
QList<QImage> imagesSentIn(const QJsonObject& request)
{
    // The recorded request keeps its body as a string, so the JSON inside it has to be parsed
    // separately.
    const QJsonObject body = QJsonDocument::fromJson(request[QStringLiteral("body")].toString().toUtf8()).object();
    const QString prefix = QStringLiteral("data:image/jpeg;base64,");
    QList<QImage> images;
    for (const QJsonValue& message : body[QStringLiteral("messages")].toArray()) {
        // A message whose content is plain text gives an empty array here and is passed over;
        // parts without an image give an empty address, which fails the prefix check.
        for (const QJsonValue& part : message[QStringLiteral("content")].toArray()) {
            const QString url = part[QStringLiteral("image_url")][QStringLiteral("url")].toString();
            // An image that does not decode is still added, as a null image, so the count stays
            // right and the test can say which one is broken.
            if (url.startsWith(prefix))
                images << QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "JPEG");
        }
    }
    return images;
}

// The panel's screenshot tool with openbox alone and under a compositor that
// draws shadows and fades windows: the image the model gets shows the other
// application where the panel stood, with no shadow or faded picture of the
// panel over it, also in follow-ups, whose captures run while the panel grows
// for their turn.
class AskAIPanelUnderCompositor : public AskAIPanelX11, public testing::WithParamInterface<RunningCompositor::Row> {};

TEST_P(AskAIPanelUnderCompositor, TheScreenshotShowsWhatLiesUnderThePanel)
{
    // Running before the two windows below are mapped and, as the first local, stopped only after
    // they are gone.
    RunningCompositor compositor(GetParam().command);
    ASSERT_TRUE(compositor.ready());
    // A model that reads images and asks for a screenshot first.
    TestFiles::writeText(server.basePath() + QStringLiteral("/models/tool-capture_screen/config.json"),
                         R"({"model_type": "gemma3"})");
    // Turns the other two tools off, which leaves the screenshot as the one of the three that the
    // model may use.
    store.update([](AskAIPrefs& prefs) {
        prefs.defaultModel = QStringLiteral("tool-capture_screen");
        prefs.defaultTools.enabled = true;
        prefs.defaultTools.webSearch = false;
        prefs.defaultTools.readLinks = false;
        prefs.defaultTools.screenCapture = true;
    });
    CountingClient other;
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.tookTheKeyboard()) << "the other application is on the screen";
    // A framed window of ours beside it, as the main window is.
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.setGeometry(160, 420, 300, 140);
    main.show();
    ASSERT_TRUE(waitUntil([&] { return main.windowHandle()->isExposed(); }, 10s));
    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    // Over the middle of the other application's window.
    xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(panel()->winId()), QStringLiteral("300"),
             QStringLiteral("200")});
    // The window manager's move comes back to Qt as an event, and the rectangles below are taken
    // from Qt's geometry, so it must have arrived first.
    ASSERT_TRUE(waitUntil([&] { return panel()->geometry().topLeft() == QPoint(300, 200); }, 5s));
    // Parks the pointer clear of the panel, which reaches from x 300 to 980 at its standard width,
    // and of the window main.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("760")});
    pause(500ms);

    // Where the panel stood through the conversation: it grows with each turn.
    QRect panelAt = panel()->frameGeometry();
    const QStringList questions{QStringLiteral("look 1"), QStringLiteral("look 2"), QStringLiteral("look 3")};
    for (const QString& question : questions) {
        SCOPED_TRACE(question.toStdString());
        // Taken anew for each question, because the panel should be taller after every follow-up
        // than it was just before it.
        const int heightBefore = panel()->frameGeometry().height();
        askAndWait(question);
        const AskAIConversation::Turn turn = controller->conversation().turns().last();
        ASSERT_FALSE(turn.error) << turn.error->toStdString();
        ASSERT_EQ(turn.question, question) << "the follow-up is asked in the same conversation";
        if (question != questions.first()) {
            EXPECT_GT(panel()->frameGeometry().height(), heightBefore) << "the panel grew for the follow-up";
        }
        // The union covers each place where the panel has stood, so one rectangle serves for all
        // the pictures.
        panelAt |= panel()->frameGeometry();
    }
    ASSERT_EQ(controller->conversation().turns().size(), questions.size());
    const QList<QJsonObject> requests = server.requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/chat/completions"));
    ASSERT_FALSE(requests.isEmpty());
    // The last request repeats the images of the earlier turns, so it alone holds every
    // screenshot, and picture i belongs to question i.
    const QList<QImage> pictures = imagesSentIn(requests.last());
    ASSERT_EQ(pictures.size(), questions.size()) << "one screenshot per question went to the model";
    const int screenWidth = QGuiApplication::primaryScreen()->size().width();
    // The 32 pixels on each side take in what a compositor draws outside the frame, such as a
    // shadow.
    const QRect mainAt = main.frameGeometry().adjusted(-32, -32, 32, 32);
    panelAt.adjust(-32, -32, 32, 32);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(questions[i].toStdString());
        ASSERT_FALSE(pictures[i].isNull()) << "the screenshot decodes";
        // Pixels that lie in both rectangles are counted twice, which does no harm as only a count
        // of zero passes.
        const int notTheOther = CountingClient::notItsColourWithin(pictures[i], screenWidth, panelAt) +
                                CountingClient::notItsColourWithin(pictures[i], screenWidth, mainAt);
        // The picture is kept only when the check is about to fail, under the row's name and the
        // number of the question from 1.
        if (notTheOther > 0) {
            QDir().mkpath(QStringLiteral(VORN_APPVIEW_RENDER_DIR));
            pictures[i].save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/askai-capture-under-%1-%2.png")
                                 .arg(QLatin1String(GetParam().name))
                                 .arg(i + 1));
        }
        EXPECT_EQ(notTheOther, 0) << "pixels under the panel and the main window that are not the other application's";
    }
}

INSTANTIATE_TEST_SUITE_P(AloneAndShadowsAndFading, AskAIPanelUnderCompositor, RunningCompositor::noneAndShadowsAndFading(),
                         RunningCompositor::rowName);

TEST_F(AskAIPanelX11, WithoutACompositorThePanelIsOpaqueAndSquareAndFollowsOneThatStarts)
{
    askAndWait(QStringLiteral("Corners"));
    AskAIPanelView* view = panel()->content();
    EXPECT_TRUE(view->isOpaque()) << "openbox alone blends nothing";
    EXPECT_EQ(view->shownRadius(), 0);
    pause(300ms);
    // The panel as the X server shows it, for review: every corner pixel is the panel's.
    const QRect frame = panel()->geometry();
    // Window 0 means the whole screen, so the picture has what is really visible at the corners,
    // including anything behind the panel.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                     frame.height()).toImage();
    const QString renders = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(renders);
    shot.save(renders + QStringLiteral("/askai-panel-x11-opaque.png"));
    // The point (2, 2) lies in the corner that a rounded panel would cut away, and (12, 4) further
    // in. On a square, opaque panel the two look alike.
    const QColor corner = shot.pixelColor(2, 2);
    const QColor inside = shot.pixelColor(12, 4);
    // Lightness runs from 0 to 255, so a difference of 6 allows for slight shading but not for
    // another window's colour.
    EXPECT_LE(std::abs(corner.lightness() - inside.lightness()), 6)
        << "the corner " << corner.name().toStdString() << " is the panel's " << inside.name().toStdString();

    {
        // Lives only within these braces: its destructor ends the compositing, which is the change
        // that the wait after the block looks for.
        StandInCompositor compositor;
        ASSERT_TRUE(waitUntil([&] { return !view->isOpaque(); }, 5s)) << "a compositor that starts is followed";
        EXPECT_EQ(view->shownRadius(), AskAIPanelView::cornerRadius);
    }
    ASSERT_TRUE(waitUntil([&] { return view->isOpaque(); }, 5s)) << "and one that stops";
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(AskAIPanelX11, UnderACompositorTextBehindThePanelDoesNotShowThroughOurs)
{
    // A blinking caret would differ between the captures: it stays lit.
    const int flashTime = QApplication::cursorFlashTime();
    // A flash time of 0 stops the blinking for the whole application, so the old value is put back
    // once the captures are done.
    QApplication::setCursorFlashTime(0);
    TextBehind behind;
    behind.show();
    ASSERT_TRUE(waitUntil([&] { return behind.isVisible() && behind.windowHandle()->isExposed(); }, 10s));
    askAndWait(QStringLiteral("Contrast"));
    AskAIPanelView* view = panel()->content();
    // The condition says that the panel has taken up the compositor and turned translucent.
    // Pictures of the still opaque panel would pass without testing anything.
    const OverText captured = captureOverText(behind, *panel(), [&] { return !view->isOpaque(); });
    ASSERT_TRUE(captured.compositorSeen) << "xcompmgr was not seen";
    const QImage& over = captured.over;
    const QImage& overBlank = captured.overBlank;
    over.save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/askai-panel-x11-over-text.png"));
    QApplication::setCursorFlashTime(flashTime);
    // The pictures should differ only in what lies behind the panel, and they can be compared only
    // at equal size.
    ASSERT_EQ(over.size(), overBlank.size()) << "the panel changed its size between the captures";
    // Our faintest text reads at about 2.5:1 on the panel: a show-through of
    // 1.2:1 or more competes with it.
    EXPECT_LT(showThrough(over, overBlank, int(AskAIPanelView::cornerRadius)), 1.2);
}

// The panel as the X server shows it.
QImage onScreen(AskAIPanelWindow& panel)
{
    // Asks for the window id at each call, because a panel that gave back its window has a new one
    // when it is shown again.
    return panel.screen()->grabWindow(panel.winId()).toImage();
}

enum class PanelCloseBy { escape, hotKey, otherApplication };

struct ReleasedPanelRow {
    const char* name;
    PanelCloseBy closeBy;
};

// Lets gtest name the row in its output instead of printing its bytes.
void PrintTo(const ReleasedPanelRow& row, std::ostream* out) { *out << row.name; }

class ReleasedPanelRows : public AskAIPanelX11, public testing::WithParamInterface<ReleasedPanelRow> {
protected:
    // The three ways reach the panel differently: a key pressed in the panel itself, the global
    // shortcut, and the loss of the keyboard. Only the last one uses otherWindow.
    void closePanel(PanelCloseBy by, quint64 otherWindow)
    {
        switch (by) {
        case PanelCloseBy::escape:
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            break;
        case PanelCloseBy::hotKey:
            pressHotKey();
            break;
        case PanelCloseBy::otherApplication:
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(otherWindow)});
            break;
        }
    }
};

// A panel closed and left closed gives back its window; the next show finds
// the conversation as the user left it.
TEST_P(ReleasedPanelRows, APanelLeftClosedGivesBackItsWindowAndReopensOnTheSameConversation)
{
    const ReleasedPanelRow row = GetParam();
    // A blinking caret would differ between the captures: it stays lit.
    const int flashTime = QApplication::cursorFlashTime();
    // Still carets matter doubly here, as the pictures before and after have to be equal pixel for
    // pixel.
    QApplication::setCursorFlashTime(0);
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paint"), QStringLiteral("gray")});
    ASSERT_TRUE(other.waitForReadyRead(10'000));
    ASSERT_TRUE(waitUntil([] { return focusedWindow() > 1; }, 10s));
    const quint64 front = focusedWindow();

    askAndWait(QStringLiteral("first question"));
    // An answer taller than the panel, read from its top.
    controller->setDraft(QStringLiteral("a long answer\n").repeated(60));
    // The echo model sends the sixty lines back, which makes the transcript taller than its area
    // and gives it a scroll range.
    controller->submit();
    ASSERT_TRUE(waitUntil([&] {
        const auto& turns = controller->conversation().turns();
        return turns.size() == 2 && !turns.last().isStreaming;
    }, 30s));
    QScrollBar* scroll = panel()->content()->transcriptArea()->verticalScrollBar();
    // The transcript follows a new answer down to its end. Waiting until it is there keeps a late
    // jump from undoing the position set next.
    ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 0 && scroll->value() == scroll->maximum(); }, 10s));
    // A third of the way down is neither the top nor the end, where a transcript built anew might
    // land by itself.
    scroll->setValue(scroll->maximum() / 3);
    const int readAt = scroll->value();
    // Shortens the time for which a closed panel keeps its window, so that the release happens
    // well within the wait below.
    panel()->setClosedKeptFor(200ms);
    QImage before;
    // The picture counts as settled when two grabs in a row are equal. The first round has nothing
    // to compare with and so cannot pass.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        const QImage now = onScreen(*panel());
        const bool settled = !before.isNull() && now == before;
        before = now;
        return settled;
    }, 10s)) << "the panel does not settle";
    ASSERT_FALSE(before.isNull());
    // Noted while the panel is still open, because asking a widget for its id after its window is
    // gone would create a new one.
    const quint32 shownWindow = quint32(panel()->winId());

    closePanel(row.closeBy, front);
    ASSERT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 10s));
    // Asks the X server itself: a window that is merely hidden still exists there, and only one
    // that was destroyed is unknown.
    EXPECT_TRUE(waitUntil([&] { return !xWindowExists(shownWindow); }, 10s)) << "the closed panel's window is kept";

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    EXPECT_EQ(controller->conversation().turns().size(), 2);
    // The scroll bar is still the same object, since the panel gives back its window on the X
    // server but keeps its widgets.
    EXPECT_EQ(scroll->value(), readAt) << "the transcript is read where the user left it";
    QImage after;
    // The new window may need several rounds of painting, so the picture is taken again until it
    // equals the old one.
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        after = onScreen(*panel());
        return after == before;
    }, 10s)) << "the panel shows otherwise than before it closed";
    // Both pictures are written whether or not they matched, so a difference can be looked at
    // afterwards.
    before.save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/askai-panel-x11-before-release.png"));
    after.save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/askai-panel-x11-after-release.png"));
    QApplication::setCursorFlashTime(flashTime);
    other.kill();
    other.waitForFinished();
}

// The row names use underscores because gtest allows only letters, digits and underscores in the
// name of a parameter.
INSTANTIATE_TEST_SUITE_P(Closes, ReleasedPanelRows,
                         testing::Values(ReleasedPanelRow {"escape", PanelCloseBy::escape},
                                         ReleasedPanelRow {"hot_key", PanelCloseBy::hotKey},
                                         ReleasedPanelRow {"other_application", PanelCloseBy::otherApplication}),
                         [](const auto& info) { return std::string(info.param.name); });

}
