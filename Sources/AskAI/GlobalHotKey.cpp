/*
 * Turns a stored combination into X key grabs and runs an action when the grabbed key is pressed.
 * Registration goes from the stored key code to a keysym, then to the key code of the current
 * layout, and grabs that on the root window once per lock-key variant. Presses come back through
 * the native event filter, which compares them with the grab this object holds. All objects share
 * the list of held grabs and the time of the last press, without locking.
 */
#include "AskAI/GlobalHotKey.h"

#include "AskAI/X11Keyboard.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"

#include <QCoreApplication>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Shared by every shortcut: a window that a press opens asks for the focus with its time.
quint32& pressTime()
{
    static quint32 time = 0;
    return time;
}

quint32 nextID = 1;

// Caps Lock and Num Lock must not stop a shortcut, so each is grabbed with
// every combination of the two.
constexpr quint16 kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The state bits that decide a match. Caps Lock, Num Lock and the mouse buttons are left out, so
// they cannot make a press differ from its grab.
constexpr quint16 kRelevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Control 4096 + Option 2048 (6144) becomes XCB_MOD_MASK_CONTROL 4 | XCB_MOD_MASK_1 8 = 12. Stored
// bits other than these four are dropped.
quint16 xModifiers(quint32 modifiers)
{
    quint16 mask = 0;
    if (modifiers & HotKeyKeys::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyKeys::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyKeys::option)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & HotKeyKeys::command)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// The grabs this process holds: X lets a client grab a combination it holds
// again, so a second object's claim is refused here.
QList<std::pair<quint32, quint16>>& heldHere()
{
    static QList<std::pair<quint32, quint16>> held;
    return held;
}

}

GlobalHotKey::GlobalHotKey()
    : m_hotKeyID(nextID++)
{
}

GlobalHotKey::~GlobalHotKey()
{
    invalidate();
}

int GlobalHotKey::registerCombo(const HotKeyCombo& combo, std::function<void()> action)
{
    // The old grab goes first, so registering the same combination again is not refused as held
    // here. It also means that a failure below leaves no shortcut registered.
    unregister();
    // Installed once and kept across later registrations, even failed ones; without a grab the
    // filter lets events through. If there is no application object yet, the next call tries
    // again.
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    m_action = std::move(action);
    if (!X11Keyboard::connection() || X11Keyboard::isWaylandSession())
        return statusUnsupported;
    // The stored code names a position on a US keyboard, not an X key code, so it goes through the
    // keysym to find the key in the current layout. Either lookup can fail, and both failures give
    // statusNoKey.
    const std::optional<HotKeyKeys::Key> key = HotKeyKeys::byKeyCode(combo.keyCode);
    const std::optional<quint32> keycode = key ? X11Keyboard::keycodeOf(key->keysym) : std::nullopt;
    if (!keycode)
        return statusNoKey;
    const Grab wanted{*keycode, xModifiers(combo.modifiers)};
    const int status = grab(wanted);
    if (status == 0)
        m_grab = wanted;
    else
        qCInfo(lcAskAI) << "Vorn: the shortcut" << combo.displayString() << "could not be registered, status" << status;
    return status;
}

int GlobalHotKey::grab(const Grab& wanted)
{
    if (heldHere().contains(std::pair(wanted.keycode, wanted.modifiers)))
        return statusTakenHere;
    xcb_connection_t* x = X11Keyboard::connection();
    const xcb_window_t root = X11Keyboard::rootWindow();
    int done = 0;
    for (const quint16 variant : kLockVariants) {
        // The checked request is waited for at once, so `done` counts exactly the variants that
        // were granted before an error.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(x, 1, root, wanted.modifiers | variant,
                                                              xcb_keycode_t(wanted.keycode), XCB_GRAB_MODE_ASYNC,
                                                              XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(x, cookie)) {
            const int code = error->error_code;
            std::free(error);
            // Takes back the part already granted, so a failure leaves no variant behind. If the
            // third variant fails, `done` is 2 and the first two are released.
            ungrab(wanted, done);
            return code;
        }
        ++done;
    }
    heldHere().append({wanted.keycode, wanted.modifiers});
    return 0;
}

// Releases the first `variants` entries of kLockVariants, so grab() and this method must walk that
// array in the same order.
void GlobalHotKey::ungrab(const Grab& held, int variants)
{
    xcb_connection_t* x = X11Keyboard::connection();
    if (!x)
        return;
    const xcb_window_t root = X11Keyboard::rootWindow();
    for (int i = 0; i < variants; ++i)
        xcb_ungrab_key(x, xcb_keycode_t(held.keycode), root, held.modifiers | kLockVariants[i]);
    // Ungrab requests wait in the output buffer until something flushes it; without this the key
    // could stay grabbed for a while.
    xcb_flush(x);
}

void GlobalHotKey::unregister()
{
    if (!m_grab)
        return;
    // Must run before m_grab is reset, since both the ungrab and the removal from the shared list
    // read it.
    ungrab(*m_grab, int(std::size(kLockVariants)));
    heldHere().removeOne(std::pair(m_grab->keycode, m_grab->modifiers));
    m_grab.reset();
}

void GlobalHotKey::invalidate()
{
    unregister();
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // With the flag cleared, a later registerCombo() installs the filter again, so the object can
    // be used after this call.
    m_filterInstalled = false;
    m_action = nullptr;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_grab || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event as sent by a client; the event type is in the lower seven.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // For Ctrl+Alt with Num Lock on, the state is 4 + 8 + 16 = 28; masked with kRelevant it is 12,
    // the value xModifiers() gave the grab.
    if (press->detail != m_grab->keycode || (press->state & kRelevant) != m_grab->modifiers)
        return false;  // someone else's shortcut
    // Stored before the action runs, because a window opened by the action needs the time of this
    // very press.
    pressTime() = press->time;
    if (m_action)
        m_action();
    return true;
}

quint32 GlobalHotKey::lastPressTime() { return pressTime(); }

QString GlobalHotKey::statusText(int status)
{
    switch (status) {
    case 0: return {};
    case statusUnsupported:
        return localized("askai.hotkey.error.unsupported",
                         "This shortcut is not active in this session: the desktop offers no system-wide shortcuts "
                         "to applications. Bind the command below to a key instead.",
                         "Under Wayland, below the recorded shortcut and above the command to bind in the desktop's "
                         "keyboard settings");
    case statusNoKey:
        return localized("askai.hotkey.error.no_key", "The current keyboard layout has no such key.",
                         "Why a global shortcut cannot be registered: the key is missing from the layout");
    // Covers statusTakenHere and the X error codes that grab() passes on.
    default:
        return localized("askai.hotkey.error.taken", "Another shortcut or application already uses it.",
                         "Why a global shortcut cannot be registered: the combination is taken");
    }
}
