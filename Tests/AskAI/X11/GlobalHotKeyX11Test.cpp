/*
 * Sends real key events to the X server and checks that global shortcuts and the shortcut recorder
 * react to them. Registration reports its outcome as a number, 0 for success, and a registered
 * action runs later from the event loop, so the tests wait on counters captured by reference. The
 * recorder tests share a fixture that starts a session only after its window has the focus. Grabs
 * and Caps Lock are state of the X server, so a test has to give back what it changed.
 */
#include "AskAI/GlobalHotKey.h"
#include "AskAI/HotKeyRecordingSession.h"
#include "AskAI/X11Keyboard.h"

#include "Support/RunTask.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const HotKeyCombo kCtrlAltK{40, HotKeyKeys::control | HotKeyKeys::option, QStringLiteral("K")};
const HotKeyCombo kCtrlAltJ{38, HotKeyKeys::control | HotKeyKeys::option, QStringLiteral("J")};

// Sends keys through XTest, as a keyboard would.
void press(const char* keys)
{
    // Blocks until xdotool exits. A failed assertion here leaves only press(), so the calling test
    // runs on to its next wait.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}), 0);
}

TEST(GlobalHotKeyX11, APressRunsOnlyItsOwnersAction)
{
    GlobalHotKey ask;
    GlobalHotKey talk;
    // Ids are handed out in order of construction, so no other GlobalHotKey may be created between
    // these two.
    EXPECT_EQ(talk.hotKeyID(), ask.hotKeyID() + 1);
    int asked = 0;
    int talked = 0;
    ASSERT_EQ(ask.registerCombo(kCtrlAltK, [&] { ++asked; }), 0);
    ASSERT_EQ(talk.registerCombo(kCtrlAltJ, [&] { ++talked; }), 0);

    press("ctrl+alt+k");
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    EXPECT_EQ(talked, 0);
    press("ctrl+alt+j");
    ASSERT_TRUE(waitUntil([&] { return talked == 1; }));
    EXPECT_EQ(asked, 1);

    // The same key with Caps Lock on still counts; without Alt it is no shortcut.
    press("Caps_Lock");
    press("ctrl+alt+k");
    // The lock is toggled off again, as it would otherwise stay on for the presses and tests that
    // follow.
    press("Caps_Lock");
    ASSERT_TRUE(waitUntil([&] { return asked == 2; }));

    // A new registration replaces the action.
    int replaced = 0;
    // Registering again on the same object returns 0 although the combination is held, because the
    // holder is the object itself. The old action is dropped: asked stays at 2 while replaced goes
    // to 1.
    ASSERT_EQ(ask.registerCombo(kCtrlAltK, [&] { ++replaced; }), 0);
    press("ctrl+alt+k");
    ASSERT_TRUE(waitUntil([&] { return replaced == 1; }));
    EXPECT_EQ(asked, 2);
}

TEST(GlobalHotKeyX11, ATakenCombinationIsRefused)
{
    GlobalHotKey first;
    GlobalHotKey second;
    int fired = 0;
    ASSERT_EQ(first.registerCombo(kCtrlAltK, [&] { ++fired; }), 0);
    const int status = second.registerCombo(kCtrlAltK, [] {});
    EXPECT_EQ(status, GlobalHotKey::statusTakenHere);
    EXPECT_FALSE(GlobalHotKey::statusText(status).isEmpty());
    EXPECT_FALSE(second.isRegistered());
    press("ctrl+alt+k");
    ASSERT_TRUE(waitUntil([&] { return fired == 1; })) << "the first keeps working";

    // Another X client's grab: X answers BadAccess.
    xcb_connection_t* other = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const auto keycode = X11Keyboard::keycodeOf('j');
    ASSERT_TRUE(keycode);
    // The checked request waits for the server's answer, so the grab is in place before the next
    // registration is tried. A null result means no error.
    xcb_generic_error_t* refused = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, xcb_keycode_t(*keycode),
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(refused, nullptr);
    // 10 is the X protocol's code for BadAccess, passed on as the status.
    EXPECT_EQ(second.registerCombo(kCtrlAltJ, [] {}), 10);
    // Closing the connection makes the server drop this client's grab on Ctrl+Alt+J.
    xcb_disconnect(other);

    first.unregister();
    EXPECT_EQ(second.registerCombo(kCtrlAltK, [] {}), 0) << "released by its owner, it is free again";
}

class RecorderX11 : public testing::Test {
protected:
    QWindow window;
    // The callback reads beeps only when it is called, so it may use a member that is declared
    // after the session.
    HotKeyRecordingSession session{[this] { ++beeps; }};
    std::optional<HotKeyCombo> recorded;
    QList<bool> changes;
    int beeps = 0;

    void SetUp() override
    {
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }));
        // As a user's click would: the window manager gives it the focus.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QString::number(window.winId())});
        ASSERT_TRUE(waitUntil([&] { return window.isActive(); }));
        // Keys go to the focused window, so recording starts only once this one is active. This
        // start adds the first true to changes.
        session.start([this](HotKeyCombo combo) { recorded = combo; }, [this](bool on) { changes.append(on); });
    }
};

TEST_F(RecorderX11, RealKeysAreRecordedByTheirPosition)
{
    press("ctrl+alt+k");
    ASSERT_TRUE(waitUntil([&] { return !session.isRecording(); }));
    EXPECT_EQ(recorded, kCtrlAltK);
    EXPECT_EQ(changes, (QList<bool>{true, false}));

    session.start([this](HotKeyCombo combo) { recorded = combo; }, {});
    press("k");
    press("super+k");
    // K alone and Super+K are each refused with one beep, and the session goes on recording.
    ASSERT_TRUE(waitUntil([&] { return beeps == 2; }));
    EXPECT_TRUE(session.isRecording());
    press("ctrl+shift+1");
    ASSERT_TRUE(waitUntil([&] { return !session.isRecording(); }));
    // The label is the key's own "1", not the symbol that Shift would type.
    EXPECT_EQ(recorded, (HotKeyCombo{18, HotKeyKeys::control | HotKeyKeys::shift, QStringLiteral("1")}));
}

TEST_F(RecorderX11, LeavingTheApplicationEndsRecording)
{
    // Another client's window opens and takes the focus.
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paint"), QStringLiteral("blue")});
    ASSERT_TRUE(other.waitForReadyRead(10'000));
    ASSERT_TRUE(waitUntil([&] { return !session.isRecording(); }));
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    // Losing the focus ends the session without handing over a combination.
    EXPECT_FALSE(recorded);
    other.kill();
    other.waitForFinished();
}

}

namespace {

// The desktop's window manager keeps Alt+Space for its window menu; the first
// run's shortcuts are free beside it and each press reaches only its owner.
TEST(GlobalHotKeyX11, TheDefaultShortcutsRegisterBesideTheWindowManagersOwn)
{
    GlobalHotKey windowMenu;
    EXPECT_NE(windowMenu.registerCombo({49, HotKeyKeys::option, QStringLiteral("Space")}, [] {}), 0)
        << "openbox holds Alt+Space";
    windowMenu.invalidate();

    GlobalHotKey ask;
    GlobalHotKey talk;
    int asked = 0;
    int talked = 0;
    ASSERT_EQ(ask.registerCombo(HotKeyCombo::askDefault(), [&] { ++asked; }), 0);
    ASSERT_EQ(talk.registerCombo(HotKeyCombo::talkDefault(), [&] { ++talked; }), 0);
    // These keys must match askDefault() and, below, talkDefault(); a changed default needs a
    // change here too.
    press("ctrl+alt+space");
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    press("shift+alt+space");
    ASSERT_TRUE(waitUntil([&] { return talked == 1; }));
    EXPECT_EQ(asked, 1);
    ask.invalidate();
    talk.invalidate();
}

}
