#include "../TalkAIFixture.h"
#include "Support/X11/CountingClient.h"
#include "Support/X11/X11Input.h"
#include "RunningCompositor.h"
#include "TextBehind.h"

#include "AskAI/ScreenCapture.h"
#include "AskAI/TalkAIPanelGeometry.h"
#include "AskAI/Views/TalkAIRoundButton.h"
#include "AskAI/Views/TalkAIPanelView.h"
#include "AskAI/Views/TalkAIPanelWindow.h"

#include <QDir>
#include <QEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Case = TalkAIController::PhaseCase;

void pause(qint64 milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= milliseconds; }, std::chrono::milliseconds(milliseconds + 1000));
}

// The real voice card on the test's own X desktop with openbox, driven by a
// voice controller on the development server's realtime endpoint; keys and
// drags come from the X server.
class TalkAIPanelX11 : public testing::Test {
protected:
    TalkAIFixture fixture;

    void SetUp() override { fixture.controller->setPanelFactory(TalkAIPanelWindow::factory(fixture.store)); }
    void TearDown() override { fixture.controller->endSession(false); }

    TalkAIPanelWindow& card() { return *dynamic_cast<TalkAIPanelWindow*>(fixture.controller->panel()); }

    bool cardHasKeyboard()
    {
        return card().isVisible() && focusedWindow() == card().winId() &&
               QGuiApplication::focusWindow() == card().windowHandle();
    }

    bool speaking()
    {
        fixture.frames(20, TalkAIFixture::kQuiet);
        fixture.frames(5, TalkAIFixture::kLoud);
        return waitUntil([&] { return fixture.is(Case::userSpeaking); });
    }
};

TEST_F(TalkAIPanelX11, SpaceEndsTheTurnOnlyWhileTheUserSpeaks)
{
    ASSERT_TRUE(fixture.openListening());
    ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(); }, 10s)) << "focused " << focusedWindow();

    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    pause(300);
    EXPECT_TRUE(fixture.is(Case::listening)) << "Space while listening is dropped";

    ASSERT_TRUE(speaking());
    // The real window as the X server shows it, for review: without a compositor it is cut to its shape.
    pause(300);
    const QString renders = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(renders);
    QGuiApplication::primaryScreen()->grabWindow(0, card().x() - 20, card().y() - 20, 340, 384)
        .save(renders + QStringLiteral("/talkai-card-x11.png"));
    xdotool({QStringLiteral("key"), QStringLiteral("shift+space")});
    pause(300);
    EXPECT_TRUE(fixture.is(Case::userSpeaking)) << "Shift-Space is not the card's";
    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    ASSERT_TRUE(waitUntil([&] { return !fixture.is(Case::userSpeaking); }, 5s));
    // The turn is committed; the server's reply may already be playing.
    EXPECT_TRUE(fixture.is(Case::thinking) || fixture.is(Case::speaking)) << int(fixture.controller->phase().value);
    ASSERT_TRUE(fixture.waitForMessages(QStringLiteral("input_audio_buffer.commit"), 1));
    EXPECT_EQ(fixture.messagesOf(QStringLiteral("input_audio_buffer.commit")).size(), 1u) << "one Space, one commit";

    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !card().isVisible(); }, 5s));
    EXPECT_TRUE(fixture.is(Case::idle));
}

TEST_F(TalkAIPanelX11, DraggingTheCardByItsBackgroundWritesTheSharedPosition)
{
    ASSERT_TRUE(fixture.openListening());
    ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(); }, 10s));
    ASSERT_FALSE(fixture.store.prefs().panelPosition) << "opening saves no position";
    const QPoint start = card().geometry().topLeft();

    // A press on the card's background, away from the orb and the buttons.
    const QPoint grab = start + QPoint(20, 200);
    xdotool({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    pause(200);
    for (int step = 1; step <= 6; ++step) {
        xdotool({QStringLiteral("mousemove"), QString::number(grab.x() - 20 * step), QString::number(grab.y() + 10 * step)});
        pause(50);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return card().geometry().topLeft() != start; }, 5s)) << "the desktop moves the card";
    ASSERT_TRUE(waitUntil([&] { return fixture.store.prefs().panelPosition.has_value(); }, 5s));
    pause(200);

    const double height = QGuiApplication::primaryScreen()->geometry().height();
    const AskAIPanelGeometry::Rect frame = AskAIPanelGeometry::fromQt(QRectF(card().geometry()), height);
    EXPECT_EQ(*fixture.store.prefs().panelPosition, TalkAIPanelGeometry::savedPosition(frame, 680));
    EXPECT_DOUBLE_EQ(fixture.store.prefs().panelPosition->y, frame.maxY()) << "the top edge in the y-up form";
}


// A shared screen's screenshot takes our windows off the screen for a moment:
// the card has the keyboard again after it (Space and Escape are the card's),
// and the other windows of ours are where they were.
TEST_F(TalkAIPanelX11, TheScreenshotOfATurnGivesTheCardItsKeyboardBack)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.resize(480, 300);
    main.show();
    ASSERT_TRUE(waitUntil([&] { return main.windowHandle()->isExposed(); }, 10s));
    xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(main.winId()), QStringLiteral("340"),
             QStringLiteral("207")});
    ASSERT_TRUE(fixture.openListening());
    ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(); }, 10s)) << "focused " << focusedWindow();
    pause(300);
    const QRect mainAt = main.geometry();
    const QRect cardAt = card().geometry();

    for (int turn = 0; turn < 2; ++turn) {
        // What the controller's screen sharing calls once per turn.
        runTask(ScreenCapture::capture(TalkAIController::kScreenshotPixels));
        ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(); }, 5s)) << "turn " << turn << ", focused " << focusedWindow();
        EXPECT_EQ(main.geometry(), mainAt) << turn;
        EXPECT_EQ(card().geometry(), cardAt) << turn;
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return fixture.is(Case::idle); }, 5s)) << "Escape still reaches the card";
}

// The key presses that reach one window of ours.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWindow* window) { window->installEventFilter(this); }
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        keys += event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    }
};

// With the screen shared from the card's own button, every turn takes a
// screenshot while the user types on: the window manager hands the keyboard
// to no other window, so the application beside the card gets no key and no
// focus, every key reaches the card, and the card stays where it was.
TEST_F(TalkAIPanelX11, ASharedScreensTurnsLeaveTheKeyboardInTheCard)
{
    CountingClient other;
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.tookTheKeyboard()) << "the other application had the keyboard";
    int captures = 0;
    fixture.captureScreen = [&captures](int pixels) {
        ++captures;
        return ScreenCapture::capture(pixels);
    };
    ASSERT_TRUE(fixture.openListening());
    ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(); }, 10s)) << "focused " << focusedWindow();
    TalkAIRoundButton* share = nullptr;
    for (TalkAIRoundButton* button : card().findChildren<TalkAIRoundButton*>())
        if (button->accessibleName() == QStringLiteral("Share Screen"))
            share = button;
    ASSERT_TRUE(share && share->isVisible() && share->isEnabled());
    const QPoint button = share->mapToGlobal(share->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return fixture.controller->isSharingScreen(); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(); }, 5s));
    pause(300);
    const QRect cardAt = card().geometry();
    other.heard();

    KeyCounter cardKeys(card().windowHandle());
    const QString typed(300, QLatin1Char('k'));
    TypingUser typing(typed);
    ASSERT_TRUE(typing.started());
    int turns = 0;
    while (typing.typing()) {
        ASSERT_TRUE(speaking());  // the turn's screenshot is taken as it begins
        fixture.frames(20, TalkAIFixture::kLoud);
        fixture.frames(30, TalkAIFixture::kQuiet);
        ++turns;
        ASSERT_TRUE(fixture.waitForMessages(QStringLiteral("conversation.item.create"), std::size_t(turns)))
            << "the screenshot of turn " << turns;
        ASSERT_TRUE(waitUntil([&] {
            fixture.playToEnd();
            return fixture.is(Case::listening);
        }));
    }
    pause(500);

    EXPECT_GE(turns, 3);
    EXPECT_EQ(captures, turns) << "one screenshot a turn";
    const QPair<int, int> heard = other.heard();
    EXPECT_EQ(heard.first, 0) << "keys that landed in the other application";
    EXPECT_EQ(heard.second, 0) << "times the other application got the keyboard";
    EXPECT_EQ(cardKeys.keys, typed.size()) << "the keys that reached the card";
    EXPECT_TRUE(cardHasKeyboard()) << "focused " << focusedWindow();
    EXPECT_EQ(card().geometry(), cardAt);
}

// The card's Share Screen under a compositor that draws shadows and fades
// windows: the image the model gets shows the other application where the
// card stood, with no shadow or faded picture of the card over it.
class TalkAICardUnderCompositor : public TalkAIPanelX11, public testing::WithParamInterface<RunningCompositor::Row> {};

TEST_P(TalkAICardUnderCompositor, TheSharedScreenShowsWhatLiesUnderTheCard)
{
    RunningCompositor compositor(GetParam().command);
    ASSERT_TRUE(compositor.ready());
    CountingClient other;
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.tookTheKeyboard()) << "the other application is on the screen";
    // A framed window of ours beside it, as the main window is.
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.setGeometry(140, 380, 200, 160);
    main.show();
    ASSERT_TRUE(waitUntil([&] { return main.windowHandle()->isExposed(); }, 10s));
    fixture.captureScreen = [](int pixels) { return ScreenCapture::capture(pixels); };
    ASSERT_TRUE(fixture.openListening());
    ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(); }, 10s)) << "focused " << focusedWindow();
    // Over the middle of the other application's window.
    xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(card().winId()), QStringLiteral("380"),
             QStringLiteral("160")});
    ASSERT_TRUE(waitUntil([&] { return card().geometry().topLeft() == QPoint(380, 160); }, 5s));
    TalkAIRoundButton* share = card().findChild<TalkAIPanelView*>()->shareButton();
    ASSERT_TRUE(share && share->isVisible() && share->isEnabled());
    const QPoint button = share->mapToGlobal(share->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return fixture.controller->isSharingScreen(); }, 5s));
    // The pointer away from the card, so nothing of ours but the card is on the screen.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("760")});
    pause(500);
    const QRect cardAt = card().frameGeometry().adjusted(-32, -32, 32, 32);
    const QRect mainAt = main.frameGeometry().adjusted(-32, -32, 32, 32);

    const int screenWidth = QGuiApplication::primaryScreen()->size().width();
    // Turns one after the other, as a conversation goes: each one's screenshot.
    for (std::size_t turn = 1; turn <= 3; ++turn) {
        ASSERT_TRUE(speaking());  // the turn's screenshot is taken as it begins
        fixture.frames(20, TalkAIFixture::kLoud);
        fixture.frames(30, TalkAIFixture::kQuiet);
        ASSERT_TRUE(fixture.waitForMessages(QStringLiteral("conversation.item.create"), turn)) << "the screenshot of turn " << turn;
        const QJsonObject item =
            fixture.messagesOf(QStringLiteral("conversation.item.create"))[turn - 1][QStringLiteral("item")].toObject();
        const QString url = item[QStringLiteral("content")][0][QStringLiteral("image_url")].toString();
        const QString prefix = QStringLiteral("data:image/jpeg;base64,");
        ASSERT_TRUE(url.startsWith(prefix));
        const QImage picture = QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "JPEG");
        ASSERT_FALSE(picture.isNull());
        const int notTheOther = CountingClient::notItsColourWithin(picture, screenWidth, cardAt) +
                                CountingClient::notItsColourWithin(picture, screenWidth, mainAt);
        if (notTheOther > 0) {
            QDir().mkpath(QStringLiteral(VORN_APPVIEW_RENDER_DIR));
            picture.save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/talkai-share-under-%1.png").arg(QLatin1String(GetParam().name)));
        }
        EXPECT_EQ(notTheOther, 0) << "pixels under the card and the main window that are not the other application's, turn " << turn;
        ASSERT_TRUE(waitUntil([&] {
            fixture.playToEnd();
            return fixture.is(Case::listening);
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(ShadowsAndFading, TalkAICardUnderCompositor, RunningCompositor::shadowsAndFading(),
                         RunningCompositor::rowName);

// Without a compositor the card is drawn opaque and square, its round buttons too.
TEST_F(TalkAIPanelX11, WithoutACompositorTheCardAndItsButtonsAreOpaque)
{
    ASSERT_TRUE(fixture.openListening());
    ASSERT_TRUE(waitUntil([&] { return card().isVisible(); }, 10s));
    auto* view = card().findChild<TalkAIPanelView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isOpaque());
    EXPECT_EQ(view->shownRadius(), 0);
    for (const TalkAIRoundButton* button : view->findChildren<TalkAIRoundButton*>())
        EXPECT_TRUE(button->isOpaque());
}

// Under a compositor the card is translucent with no blur behind: what lies
// behind it must not compete with its texts. The failure card is the one
// that stays still long enough to be captured: "Can't Talk Right Now" and
// its settings button, over a screen of black text.
TEST_F(TalkAIPanelX11, UnderACompositorTextBehindTheCardDoesNotShowThroughOurs)
{
    TextBehind behind;
    behind.show();
    ASSERT_TRUE(waitUntil([&] { return behind.isVisible() && behind.windowHandle()->isExposed(); }, 10s));
    fixture.devices.refuseStart = true;
    fixture.controller->open();
    ASSERT_TRUE(waitUntil([&] { return fixture.is(Case::failed); }));
    ASSERT_TRUE(waitUntil([&] { return card().isVisible() && card().windowHandle()->isExposed(); }, 10s));
    auto* view = card().findChild<TalkAIPanelView*>();
    ASSERT_TRUE(view);
    const OverText captured = captureOverText(behind, card(), [&] { return !view->isOpaque(); });
    ASSERT_TRUE(captured.compositorSeen) << "xcompmgr was not seen";
    captured.over.save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/talkai-card-x11-over-text.png"));
    ASSERT_EQ(captured.over.size(), captured.overBlank.size()) << "the card changed its size between the captures";
    // As for the Ask AI panel: a show-through of 1.2:1 or more competes with our faintest text.
    EXPECT_LT(showThrough(captured.over, captured.overBlank, int(TalkAIPanelView::cornerRadius)), 1.2);
}
}
