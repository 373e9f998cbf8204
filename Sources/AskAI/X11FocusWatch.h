#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Tells the keyboard going to another window from a keyboard grab, on X.
// A window manager that moves or resizes a window grabs the keyboard for the
// length of the drag: the window's focus-out then carries the mode NotifyGrab
// (and the focus-in after it NotifyUngrab), and the window manager still names
// the window in `_NET_ACTIVE_WINDOW`. Only a focus-out of another mode, with
// the window manager naming another application's window active (or none),
// counts as the keyboard leaving: while one of our own windows is active the
// watch goes on, and the keyboard leaves once the window manager names
// another application's window. Does nothing where the application does not
// run on X.
class X11FocusWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11FocusWatch(QObject* parent = nullptr);
    ~X11FocusWatch() override;

    // The X window to watch, once it exists; 0 stops watching.
    void watch(quint32 window);
    // The keyboard went to a grab and has not come back yet.
    bool isGrabbed() const { return m_grabbed; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The window that the window manager names active, or 0.
    static quint32 activeWindow();

signals:
    // The keyboard went to another application's window (or to none): not a grab.
    void keyboardLeft();

private:
    void lostFocus();
    void activeWindowChanged();

    quint32 m_window = 0;
    quint32 m_activeAtom = 0;
    bool m_installed = false;
    bool m_grabbed = false;
    // The focus went away, to a window not yet named active or to one of ours.
    bool m_awaitingActive = false;
};
