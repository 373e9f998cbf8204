/*
 * Exercises the settings field for the global shortcut on a live X server, with a second X client
 * competing for the same keys. The fixture runs a controller with the global key binding over a
 * temporary store and shows the text section as the active window. Key presses come from the
 * xdotool program, so they reach the application through the server like real typing. Each test
 * starts a recording, probes with the second client whether the old shortcut is free, then ends
 * the recording and checks store, controller and view.
 */
#include "../AskAIControllerFakes.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/AskAISettings/AskAITextSection.h"
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIHotKeyBinding.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/HotKeyKeys.h"
#include "AskAI/Views/HotKeyRecorder.h"
#include "AskAI/X11Keyboard.h"
#include "Theme/Components/FreeRow.h"

#include "Support/FakeTalkAI.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include <QProcess>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

const HotKeyCombo kCtrlAltK{40, HotKeyKeys::control | HotKeyKeys::option, QStringLiteral("K")};
const HotKeyCombo kCtrlAltJ{38, HotKeyKeys::control | HotKeyKeys::option, QStringLiteral("J")};

// A failed assertion here returns only from this helper; the calling test carries on and usually
// fails at its next wait.
void press(const char* keys)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}), 0);
}

// Another X client asking for Ctrl+Alt+<letter> on the root window.
class OtherClient {
public:
    OtherClient() : connection(xcb_connect(qgetenv("DISPLAY").constData(), nullptr))
    {
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    // Key grabs belong to the connection, so closing it also drops any the test left in place.
    ~OtherClient() { xcb_disconnect(connection); }

    // True means this client now holds the key. The server refuses a key and modifier pair that
    // another client has grabbed, and the checked request waits for that answer. False also covers
    // a letter without a keycode.
    bool grab(char letter)
    {
        const auto keycode = X11Keyboard::keycodeOf(letter);
        if (!keycode)
            return false;
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                             xcb_keycode_t(*keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(error);
        return error == nullptr;
    }
    // Call only for a letter that was grabbed, since the keycode is dereferenced untested. The
    // flush sends the request, which would otherwise sit in the output buffer.
    void ungrab(char letter)
    {
        const auto keycode = X11Keyboard::keycodeOf(letter);
        xcb_ungrab_key(connection, xcb_keycode_t(*keycode), root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        xcb_flush(connection);
    }

private:
    xcb_connection_t* connection;
    xcb_window_t root = 0;
};

// The text section's shortcut field over a controller with the real global shortcut.
class AskAISettingsHotKeyX11 : public testing::Test {
protected:
    TempHome home;
    AskAIStore store{home.file(QStringLiteral("ask-ai.json"))};
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AskAIController> controller;
    // Not owned; stays null until the controller calls the panel factory.
    FakePanel* panel = nullptr;
    std::unique_ptr<AskAIScreenVM> vm;
    std::unique_ptr<AskAITextSection> section;
    FakeTalkAI talk;

    void SetUp() override
    {
        // Saved before the controller starts, so the combination is already in the store by then.
        store.update([](AskAIPrefs& prefs) {
            prefs.enabled = true;
            prefs.hotKey = kCtrlAltK;
        });
        AskAIController::Seams seams;
        seams.hotKey = AskAIHotKeyBinding::global();
        controller = std::make_unique<AskAIController>(store, std::move(seams));
        controller->setPanelFactory([this](AskAIController& owner) {
            auto made = std::make_unique<FakePanel>(owner, [] { return QDateTime::currentDateTimeUtc(); });
            panel = made.get();
            return made;
        });
        AppConfig config;
        config.basePath = home.path() + QStringLiteral("/base");
        services = std::make_unique<AppServices>(config, nullptr, AppServicesFactories{});
        controller->start(*services, [] {});
        ASSERT_FALSE(controller->hotKeyError());
        vm = std::make_unique<AskAIScreenVM>(*services, *controller, &talk);
        section = std::make_unique<AskAITextSection>(*vm);
        section->resize(700, 300);
        section->show();
        // The window handle is null until the native window exists, hence the test before
        // isExposed.
        ASSERT_TRUE(waitUntil([&] { return section->windowHandle() && section->windowHandle()->isExposed(); }));
        // Showing a window does not guarantee focus, and the recorder needs the typed keys. The
        // exit code is ignored because the wait below decides.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QString::number(section->winId())});
        ASSERT_TRUE(waitUntil([&] { return section->isActiveWindow(); }));
    }

    // Goes from user to used: the section refers to the view model, which refers to the
    // controller, services and talk.
    void TearDown() override
    {
        section.reset();
        vm.reset();
        controller->shutdown();
    }
};

TEST_F(AskAISettingsHotKeyX11, RecordingReleasesTheOldShortcutAndTheNewOneWorks)
{
    OtherClient other;
    EXPECT_FALSE(other.grab('k')) << "the application holds its shortcut";

    section->recorder()->click();
    ASSERT_TRUE(section->recorder()->session().isRecording());
    EXPECT_TRUE(talk.isHotKeySuspended()) << "the voice shortcut is held back too";
    // The server orders the two clients' requests as it likes: the release may land a moment later.
    ASSERT_TRUE(waitUntil([&] { return other.grab('k'); })) << "while recording the old shortcut is free for others";
    // The same client may grab its own key again, so keeping this grab would make the later check
    // on K succeed whatever the application did.
    other.ungrab('k');

    press("ctrl+alt+j");
    ASSERT_TRUE(waitUntil([&] { return !section->recorder()->session().isRecording(); }));
    EXPECT_EQ(store.prefs().hotKey, kCtrlAltJ);
    EXPECT_FALSE(talk.isHotKeySuspended());
    EXPECT_FALSE(controller->hotKeyError());
    EXPECT_TRUE(other.grab('k')) << "the old shortcut stays released";

    // The first press was taken by the recorder as input; this one has to arrive through the newly
    // registered shortcut.
    press("ctrl+alt+j");
    ASSERT_TRUE(waitUntil([&] { return panel && panel->visible; })) << "the new shortcut opens the panel";
}

TEST_F(AskAISettingsHotKeyX11, AShortcutTakenWhileRecordingShowsTheErrorRow)
{
    OtherClient other;
    EXPECT_FALSE(section->errorRow()->isVisible());
    section->recorder()->click();
    // Kept on purpose: with K still held by the other client, cancelling leaves Ctrl+Alt+K in the
    // store but the controller cannot take it back, which raises the error.
    ASSERT_TRUE(waitUntil([&] { return other.grab('k'); }));
    press("Escape");
    ASSERT_TRUE(waitUntil([&] { return !section->recorder()->session().isRecording(); }));
    EXPECT_EQ(store.prefs().hotKey, kCtrlAltK);
    ASSERT_TRUE(controller->hotKeyError());
    EXPECT_TRUE(section->errorRow()->isVisible());
}

}
