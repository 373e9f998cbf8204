/*
 * Runs conversations through the real card window and checks its keys, its place on the screen and
 * its fades. The controller makes the window through the factory set in SetUp(), so a test opens a
 * conversation first and reaches the card afterwards. Stored positions count y upwards from the
 * bottom of the screen while Qt counts downwards from the top, so expected values are flipped with
 * the screen's height.
 */
#include "TalkAIFixture.h"

#include "AskAI/TalkAIPanelGeometry.h"
#include "AskAI/Views/TalkAIPanelView.h"
#include "AskAI/Views/TalkAIPanelWindow.h"
#include "AskAI/Views/TalkAIRoundButton.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Case = TalkAIController::PhaseCase;

// The real card window on the offscreen screen, driven by a voice controller
// on the development server's realtime endpoint.
class TalkAIPanelWindowTest : public testing::Test {
protected:
    TalkAIFixture fixture;
    QRect screen = QGuiApplication::primaryScreen()->geometry();

    // The factory has to be in place before a conversation opens, since card() expects the
    // controller's panel to be this window class.
    void SetUp() override { fixture.controller->setPanelFactory(TalkAIPanelWindow::factory(fixture.store)); }

    // Call it only after openListening(), when the controller has a panel. The panel is still
    // there once the conversation has ended, so its visibility can be checked then.
    TalkAIPanelWindow& card() { return *dynamic_cast<TalkAIPanelWindow*>(fixture.controller->panel()); }

    // sendEvent() delivers the press before it returns, so the phase can be checked on the next
    // line, and the event may live on the stack.
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, code == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                        repeat);
        QCoreApplication::sendEvent(&card(), &press);
    }

    bool speaking()
    {
        fixture.frames(20, TalkAIFixture::kQuiet);
        fixture.frames(5, TalkAIFixture::kLoud);
        return waitUntil([&] { return fixture.is(Case::userSpeaking); });
    }
};

TEST_F(TalkAIPanelWindowTest, SpaceEndsTheTurnOnlyWhileTheUserSpeaksAndEscapeEndsAtOnce)
{
    ASSERT_TRUE(fixture.openListening());
    ASSERT_TRUE(card().isVisible());
    EXPECT_EQ(card().size(), QSize(300, 344));

    key(Qt::Key_Space);
    EXPECT_TRUE(fixture.is(Case::listening)) << "Space outside the user's turn does nothing";

    ASSERT_TRUE(speaking());
    // The presses that must be ignored come first: the plain Space further down ends the turn, and
    // after it they would prove nothing.
    key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_TRUE(fixture.is(Case::userSpeaking)) << "Shift-Space is not the card's";
    key(Qt::Key_Space, Qt::NoModifier, true);
    EXPECT_TRUE(fixture.is(Case::userSpeaking)) << "a repeat of a held Space is dropped";
    key(Qt::Key_Space);
    EXPECT_TRUE(fixture.is(Case::thinking));
    ASSERT_TRUE(fixture.waitForMessages(QStringLiteral("input_audio_buffer.commit"), 1));

    key(Qt::Key_Escape);
    EXPECT_TRUE(fixture.is(Case::idle));
    EXPECT_FALSE(card().isVisible()) << "Escape removes the card without a fade";
}

TEST_F(TalkAIPanelWindowTest, CapsLockOnXKeepsSpaceFromTheCard)
{
    EXPECT_TRUE(TalkAIPanelWindow::takesSpace(Qt::NoModifier, 0x10, true)) << "Num Lock is no modifier";
    // The same mask 0x2 refuses Space here and lets it through in the last check, where only the
    // final argument differs: the mask counts only when that is true.
    EXPECT_FALSE(TalkAIPanelWindow::takesSpace(Qt::NoModifier, 0x2, true));
    EXPECT_FALSE(TalkAIPanelWindow::takesSpace(Qt::KeypadModifier, 0, true));
    EXPECT_FALSE(TalkAIPanelWindow::takesSpace(Qt::ControlModifier, 0, false));
    EXPECT_TRUE(TalkAIPanelWindow::takesSpace(Qt::NoModifier, 0x2, false));
}

TEST_F(TalkAIPanelWindowTest, TheCardOpensOnTheSharedPositionAndAMoveWritesItBack)
{
    fixture.store.update([](AskAIPrefs& prefs) {
        prefs.panelPosition = AskAIPanelPosition{100, 700};
        prefs.panelWidth = 680;
    });
    ASSERT_TRUE(fixture.openListening());
    // The card's top is 700 above the bottom edge; on a screen 900 high that is y 200 in Qt's
    // coordinates.
    const double height = screen.height();
    // Top-centre on (100 + 340, 700) in the y-up form.
    EXPECT_EQ(card().geometry(), QRect(440 - 150, int(height - 700), 300, 344));
    EXPECT_EQ(fixture.store.prefs().panelPosition, (AskAIPanelPosition{100, 700})) << "placing saves nothing";

    card().move(QPoint(500, 120));
    // The inverse of the placement: a card at x 500 and 300 wide has its centre at 650, and half
    // the panel width of 680 is taken off, which gives 310.
    const AskAIPanelPosition expected{650 - 340, height - 120};
    ASSERT_TRUE(waitUntil([&] { return fixture.store.prefs().panelPosition == expected; }, 2s));

    fixture.controller->endSession(false);
    ASSERT_TRUE(fixture.openListening());
    EXPECT_EQ(card().pos(), QPoint(500, 120)) << "the next card opens where this one was left";
    fixture.controller->endSession(false);
}

TEST_F(TalkAIPanelWindowTest, AFadeThatEndsAfterANewConversationBeganLeavesTheCardUp)
{
    ASSERT_TRUE(fixture.openListening());
    card().setAnimatesFades(true);
    fixture.controller->switchToText();
    EXPECT_TRUE(card().isFading());
    EXPECT_TRUE(card().isVisible()) << "the fade runs first";
    ASSERT_TRUE(waitUntil([&] { return !card().isVisible(); }, 2s));

    ASSERT_TRUE(fixture.openListening());
    ASSERT_TRUE(waitUntil([&] { return !card().isFading(); }, 2s));
    EXPECT_DOUBLE_EQ(card().windowOpacity(), 1.0);
    // A fade-out whose end finds a conversation running (one that began during
    // the fade): its check sees a phase that is not idle, and the card stays.
    card().hide(true);
    ASSERT_TRUE(card().isFading());
    ASSERT_TRUE(waitUntil([&] { return !card().isFading(); }, 2s));
    // Runs work posted when the fade ended, and work which that posts in turn, so a late hide
    // would show in the checks below.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    ASSERT_TRUE(fixture.is(Case::listening));
    EXPECT_TRUE(card().isVisible());
    fixture.controller->endSession(false);
}

}
