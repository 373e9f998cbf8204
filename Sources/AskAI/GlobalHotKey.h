#pragma once

#include "AskAI/HotKeyCombo.h"

#include <QAbstractNativeEventFilter>
#include <QString>

#include <functional>
#include <optional>

// One system-wide shortcut with its action. Under X11 the key is grabbed on
// the root window (with and without Caps Lock and Num Lock) and presses are
// picked out of the X event stream by key code and modifiers, so two objects
// never run each other's action. Main thread only.
class GlobalHotKey final : public QAbstractNativeEventFilter {
public:
    // Statuses besides 0 (registered) and an X error code (such as BadAccess,
    // 10: another client holds the combination).
    static constexpr int statusTakenHere = -9878;     // another GlobalHotKey holds it
    static constexpr int statusNoKey = -9870;         // the key has no key code in this layout
    static constexpr int statusUnsupported = -9871;   // this session offers no global shortcuts

    GlobalHotKey();
    ~GlobalHotKey() override;
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    quint32 hotKeyID() const { return m_hotKeyID; }
    bool isRegistered() const { return m_grab.has_value(); }

    // Replaces the registration and the action (the old action is dropped even
    // when this fails); 0 on success.
    int registerCombo(const HotKeyCombo& combo, std::function<void()> action);
    void unregister();
    void invalidate();

    // Why a status is not 0, for the error row that names the shortcut.
    static QString statusText(int status);
    // The X server time of the last shortcut press taken by any of them; 0 before the first.
    static quint32 lastPressTime();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        quint32 keycode;
        quint16 modifiers;
    };

    int grab(const Grab& wanted);
    void ungrab(const Grab& held, int variants);

    std::optional<Grab> m_grab;
    std::function<void()> m_action;
    bool m_filterInstalled = false;
    quint32 m_hotKeyID;
};
