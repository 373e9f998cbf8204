#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

class QResizeEvent;
class QScreen;
class QWidget;

// Keeps a top-level window (the main window, the first-run window, a sheet) inside the
// available area of its screen, frame included, whenever it is shown. The
// frame's size is known only once the window manager has framed the mapped
// window, so a show is followed for a moment and the window is moved (and made
// shorter or narrower where it does not fit) as soon as the frame is there.
// On a screen shorter than the window's own minimum height, that minimum gives
// way to the available height: every control stays on screen. Where no frame
// is ever reported (Wayland, and Xwayland, whose frames the compositor draws)
// the fit leaves room for a compositor's title bar. When the screen's
// available area changes while the window has the size a fit gave it, the
// window takes its own size again and is fitted anew; a window whose content
// makes it taller (a sheet turning into its result) is fitted again too.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // Where the window goes on its first show: where Qt or the window manager
    // puts it, or centred on the available area.
    enum class Start { asPlaced, centred };

    // Follows `window`'s shows (and the current one, when it is already
    // shown); owned by the window.
    static void follow(QWidget* window, Start start = Start::asPlaced);
    // Whether a show is still being followed (the frame awaited or settling).
    bool isFollowing() const { return m_ticks.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlacement(QWidget* window, Start start);
    void startFollowing();
    bool grewWithItsContent(const QResizeEvent& event) const;
    void check();
    void fit();
    bool isInside() const;
    // Whether the frame cannot be known: the platform never reports one, or
    // an Xwayland window manager has not.
    bool frameIsUnknown() const;
    // The window with its frame: as the window manager drew it, or with room
    // for a title bar where the frame cannot be known.
    QRect frame() const;
    // Takes the window's own size limits again when its code changed them
    // after the last fit, so a fit never restores limits the window dropped.
    void adoptOwnLimits();
    void watchScreen();
    void availableAreaChanged();
    // The size and minimum height the window had before a fit made it smaller.
    void restoreOwnSize();

    QWidget* m_window;
    bool m_centreNext;
    int m_ownMinimumHeight;
    bool m_fixedHeight;
    int m_appliedMinimumHeight;  // as this placement last left it
    QSize m_ownSize;             // before the last fit that made the window smaller
    QSize m_fittedSize;          // what that fit left
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_screenWatch;
    QTimer m_ticks;
    int m_ticksLeft = 0;
    int m_settleTicksLeft = 0;
    bool m_fitted = false;
};
