#pragma once

#include <QObject>
#include <QTimer>

class QResizeEvent;
class QWidget;

// Keeps a top-level window (the main window, the first-run window, a sheet) inside the
// available area of its screen, frame included, whenever it is shown. The
// frame's size is known only once the window manager has framed the mapped
// window, so a show is followed for a moment and the window is moved (and made
// shorter or narrower where it does not fit) as soon as the frame is there.
// On a screen shorter than the window's own minimum height, that minimum gives
// way to the available height: every control stays on screen. A window whose
// content makes it taller (a sheet turning into its result) is fitted again. Under Wayland no
// frame is ever reported, so the fit leaves room for a compositor's title bar.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // Follows `window`'s shows (and the current one, when it is already
    // shown); owned by the window.
    static void follow(QWidget* window);
    // Whether a show is still being followed (the frame awaited or settling).
    bool isFollowing() const { return m_ticks.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowPlacement(QWidget* window);
    void startFollowing();
    bool grewWithItsContent(const QResizeEvent& event) const;
    void check();
    void fit();
    bool isInside() const;
    // The window with its frame: as the window manager drew it, or with room
    // for a title bar where the frame cannot be known.
    QRect frame() const;
    // Takes the window's own size limits again when its code changed them
    // after the last fit, so a fit never restores limits the window dropped.
    void adoptOwnLimits();

    QWidget* m_window;
    int m_ownMinimumHeight;
    bool m_fixedHeight;
    int m_appliedMinimumHeight;  // as this placement last left it
    QTimer m_ticks;
    int m_ticksLeft = 0;
    int m_settleTicksLeft = 0;
    bool m_fitted = false;
};
