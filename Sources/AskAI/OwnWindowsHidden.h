#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <chrono>

// This application's windows taken off the screen for a screenshot and put
// back exactly as they were: every visible top-level window that is not
// minimised is hidden (a minimised one is not on the screen and stays as it
// is), and `restore()` shows each again at its own position and size, in its
// place in the stacking order, and gives the keyboard back to the window that
// had it. While windows are away and until the keyboard is back, `isActive()`
// is true: the floating panels do not take the loss of the keyboard for the
// user leaving them.
class OwnWindowsHidden {
public:
    OwnWindowsHidden();
    // Restores what `restore()` did not.
    ~OwnWindowsHidden();
    OwnWindowsHidden(const OwnWindowsHidden&) = delete;
    OwnWindowsHidden& operator=(const OwnWindowsHidden&) = delete;

    bool hidAny() const { return !m_windows.isEmpty(); }
    void restore();
    // Waits until the window that had the keyboard has it again, at most `limit`.
    QCoro::Task<> keyboardBack(std::chrono::milliseconds limit);

    static bool isActive();

private:
    struct Away {
        QPointer<QWindow> window;
        QRect geometry;
        quint32 id = 0;
        bool allWorkspaces = false;
    };
    void restack(const QList<quint32>& shownOrder);

    QList<Away> m_windows;       // bottom of the stack first
    QList<quint32> m_stacking;   // every managed window before the hiding, bottom first
    QPointer<QWindow> m_focused;
    bool m_restored = false;
    bool m_counted = false;
};
