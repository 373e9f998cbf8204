/*
 * Checks three things about global shortcuts: which key events make one, how one is shown, and how
 * a recording session behaves while it waits for one. Conversion and display are tested with
 * tables. The recording tests share a fixture that sends key and mouse events to a window, while
 * the session, which is never handed that window, gets to see them first. The session answers
 * through callbacks that fill fixture fields, so a test reads there what was recorded, refused or
 * switched on and off, and in the window's counters what was let through.
 */
#include "AskAI/GlobalHotKey.h"
#include "AskAI/HotKeyCombo.h"
#include "AskAI/HotKeyRecordingSession.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

constexpr quint32 kControl = HotKeyKeys::control;
constexpr quint32 kOption = HotKeyKeys::option;
constexpr quint32 kShift = HotKeyKeys::shift;
constexpr quint32 kCommand = HotKeyKeys::command;

QKeyEvent keyPress(int key, Qt::KeyboardModifiers modifiers)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers);
}

TEST(HotKeyCombo, KeyEventsBecomeShortcutsOnlyWithEnoughModifiers)
{
    // An empty expectation means the press is refused. Function keys need no modifier, while Shift
    // alone is too little for K and Escape. Meta alone is enough for Space but not for K, and
    // adding Shift to it does not help; the accepted letter and digit rows hold Control or Alt.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<HotKeyCombo> expected;
    } cases[] = {
        {Qt::Key_Space, Qt::AltModifier, HotKeyCombo{49, kOption, "Space"}},
        {Qt::Key_Space, Qt::MetaModifier, HotKeyCombo{49, kCommand, "Space"}},
        {Qt::Key_Escape, Qt::ControlModifier, HotKeyCombo{53, kControl, "⎋"}},
        {Qt::Key_Escape, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_F12, Qt::NoModifier, HotKeyCombo{111, 0, "F12"}},
        {Qt::Key_F5, Qt::ShiftModifier, HotKeyCombo{96, kShift, "F5"}},
        {Qt::Key_A, Qt::AltModifier, HotKeyCombo{0, kOption, "A"}},
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, HotKeyCombo{18, kControl | kOption, "1"}},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, HotKeyCombo{40, kControl | kShift, "K"}},
        {Qt::Key_K, Qt::MetaModifier, std::nullopt},
        {Qt::Key_K, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_K, Qt::NoModifier, std::nullopt},
        {Qt::Key_Return, Qt::NoModifier, std::nullopt},
        // Named keys keep the labels earlier versions stored; only the display names them.
        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, HotKeyCombo{36, kControl | kShift, "↩"}},
        {Qt::Key_PageDown, Qt::AltModifier, HotKeyCombo{121, kOption, "⇟"}},
        {Qt::Key_Eject, Qt::ControlModifier, std::nullopt},
    };
    for (const auto& c : cases) {
        // The table has no row names, so the Qt key code in the trace tells which row failed.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(HotKeyCombo::fromKeyEvent(keyPress(c.key, c.modifiers)), c.expected);
    }
    // Under X the keysym names the key.
    const QKeyEvent fromX(QEvent::KeyPress, Qt::Key_unknown, Qt::AltModifier, 0, 'k', 0);
    // The Qt key is unknown and the scan code is 0, so code 40 can come from the native key value
    // 'k' alone. The label is upper case although the keysym is lower case.
    EXPECT_EQ(HotKeyCombo::fromKeyEvent(fromX), (HotKeyCombo{40, kOption, "K"}));
}

TEST(HotKeyCombo, DisplayNamesModifiersInTheirFixedOrderAndKeysByName)
{
    // Modifiers are bits in one mask, so the order they are written in here is lost, and the
    // display has to supply its own: Command, Option and Control still read Ctrl+Alt+Super.
    const struct {
        HotKeyCombo combo;
        const char* shown;
    } cases[] = {
        {{49, kOption, "Space"}, "Alt+Space"},
        {{49, kOption | kShift, "Space"}, "Alt+Shift+Space"},
        {{40, kCommand | kOption | kControl, "K"}, "Ctrl+Alt+Super+K"},
        {{8, kShift | kControl, "C"}, "Ctrl+Shift+C"},
        {{18, kCommand | kShift | kOption | kControl, "1"}, "Ctrl+Alt+Shift+Super+1"},
        {{36, kShift | kControl, "↩"}, "Ctrl+Shift+Enter"},
        {{53, kControl, "⎋"}, "Ctrl+Esc"},
        {{51, kOption, "⌫"}, "Alt+Backspace"},
        {{121, kOption, "⇟"}, "Alt+Page Down"},
        {{123, kCommand, "←"}, "Super+Left"},
        {{111, 0, "F12"}, "F12"},
        // A code this build does not know: a stored key label still reads as its name.
        {{999, kOption, "↩"}, "Alt+Enter"},
        {{999, kOption, "X"}, "Alt+X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.combo.displayString(), QString::fromUtf8(c.shown));
}

TEST(GlobalHotKey, WithoutAnXServerRegistrationSaysWhy)
{
    GlobalHotKey key;
    // The expected status depends on where the test runs: it holds in a session without an X
    // server.
    const int status = key.registerCombo(HotKeyCombo::askDefault(), [] {});
    EXPECT_EQ(status, GlobalHotKey::statusUnsupported);
    EXPECT_FALSE(key.isRegistered());
    EXPECT_TRUE(GlobalHotKey::statusText(status).startsWith(QStringLiteral("This shortcut is not active in this session")));
    // Nothing was registered, so this also checks that invalidate() can follow a failed
    // registration.
    key.invalidate();
}

// A window that counts what reaches it past the recorder.
class CountingWindow : public QWindow {
public:
    // The handlers do not call the base class; they count. A zero here after key presses means the
    // session consumed them.
    int keys = 0;
    int clicks = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

class HotKeyRecordingTest : public testing::Test {
protected:
    CountingWindow window;
    // The lambda keeps the fixture's address, and beeps gets its 0 after the session is built, so
    // the beep must not be called from the session's constructor.
    HotKeyRecordingSession session{[this] { ++beeps; }};
    std::optional<HotKeyCombo> recorded;
    // The on and off reports in order: one complete recording leaves true, false.
    QList<bool> changes;
    int beeps = 0;

    void start()
    {
        session.start([this](HotKeyCombo combo) { recorded = combo; }, [this](bool on) { changes.append(on); });
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event = keyPress(key, modifiers);
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack and a test can check the outcome on its next line.
        QCoreApplication::sendEvent(&window, &event);
    }
    void click(Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
};

TEST_F(HotKeyRecordingTest, AnAcceptedCombinationIsRecordedAndRefusedOnesBeep)
{
    start();
    EXPECT_TRUE(session.isRecording());
    // Three presses, two beeps: Control by itself passes quietly, then K without a modifier and K
    // with Meta are refused, as in the conversion table. A refusal leaves the recording running.
    key(Qt::Key_Control, Qt::ControlModifier);
    key(Qt::Key_K);
    key(Qt::Key_K, Qt::MetaModifier);
    EXPECT_EQ(beeps, 2) << "a modifier alone is no refusal";
    EXPECT_TRUE(session.isRecording());
    key(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorded, (HotKeyCombo{40, kControl | kOption, "K"}));
    EXPECT_FALSE(session.isRecording());
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    EXPECT_EQ(window.keys, 0) << "every key was swallowed";
    key(Qt::Key_K);
    EXPECT_EQ(window.keys, 1) << "after recording keys flow again";
}

TEST_F(HotKeyRecordingTest, EscapeAloneCancelsAndAModifiedEscapeIsAShortcut)
{
    start();
    // Shift does not make Escape a shortcut, but it does keep it from cancelling: the press beeps
    // and the recording goes on until the plain Escape.
    key(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(beeps, 1);
    key(Qt::Key_Escape);
    EXPECT_FALSE(session.isRecording());
    EXPECT_FALSE(recorded);
    EXPECT_EQ(window.keys, 0);

    // A cancelled session can be started again. The combination was still empty before this run,
    // so the value checked below comes from it.
    start();
    key(Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(recorded->displayString(), QStringLiteral("Ctrl+Esc"));
}

TEST_F(HotKeyRecordingTest, AClickEndsRecordingAndStillArrives)
{
    start();
    // Unlike keys, a click is passed on to the window as well as ending the recording, and it
    // leaves no combination.
    click(Qt::RightButton);
    EXPECT_FALSE(session.isRecording());
    EXPECT_EQ(window.clicks, 1);
    EXPECT_EQ(changes, (QList<bool>{true, false}));

    // The same click's button action comes right after: it must not restart.
    session.click([](HotKeyCombo) {}, {});
    EXPECT_FALSE(session.isRecording());

    session.stop();
    EXPECT_EQ(changes.size(), 2) << "stop when stopped calls nothing";
}

TEST_F(HotKeyRecordingTest, ClickingTheIdleFieldStartsAndClickingAgainStops)
{
    // No mouse event came before this call, so the click finds an idle session and starts it.
    session.click([this](HotKeyCombo combo) { recorded = combo; }, [this](bool on) { changes.append(on); });
    EXPECT_TRUE(session.isRecording());
    // The callbacks passed here are empty, yet the list below gets its false: the stop is reported
    // to the callback given at the start.
    session.click({}, {});
    EXPECT_FALSE(session.isRecording());
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

}
