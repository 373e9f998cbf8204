#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

// A popover of the tray: a frameless pop-up under (or over) its tray icon, or
// where the icon is likely when the host tells no icon geometry, kept inside
// the screen's available area. It closes on a click elsewhere; its content exists
// only while it is shown. A click elsewhere is passed on where it landed, so
// that one click on another tray item closes this popover and opens that
// item's; a press dragged away before its release only closes it.
class MenubarPopover : public QWidget {
    Q_OBJECT
public:
    explicit MenubarPopover(QWidget* parent = nullptr);

    // How long a closed popover keeps its window before giving it back.
    static constexpr std::chrono::milliseconds closedKeptFor = std::chrono::seconds(20);
    void setClosedKeptFor(std::chrono::milliseconds kept) { m_closedRelease.setInterval(kept); }

    // Takes `content`, sizes itself to it and shows at `anchor` (empty: see unknownIconAnchor).
    void present(std::unique_ptr<QWidget> content, const QRect& anchor);
    QWidget* content() const { return m_content; }
    void replaceContent(std::unique_ptr<QWidget> content);
    // Where a popover of `size` goes for `anchor` on a screen of `available` area.
    static QPoint placement(const QSize& size, const QRect& anchor, const QPoint& pointer, const QRect& available);
    // The available area of the screen at `point` (the primary screen's off every screen).
    static QRect availableAreaAt(const QPoint& point);
    // Where the icon is taken to be when no host told its place: at the
    // pointer, which a click left over it; under GNOME Shell at the right end
    // of the top bar, where its indicators sit (the pointer over the shell's
    // own bar is not where X last saw it, and a native client has no global
    // position at all).
    static QRect unknownIconAnchor(const QPoint& pointer, const QRect& available, bool gnomeShell);

    // Whether a click on this popover's item, which opens by `anchor` (see
    // TrayItem::anchor), is the click that closed the popover, passed on to
    // the panel: the item then leaves it closed. Asking forgets that click.
    bool takeClosingClick(const QRect& anchor);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Gives back the X window of a popover left closed, with its backing store.
    void releaseClosedWindow();

    QPointer<QWidget> m_content;
    Qt::MouseButton m_pressedOutside = Qt::NoButton;
    QPoint m_pressedOutsideAt;
    QElapsedTimer m_closingClick;  // valid from passing a click on until taken
    QPoint m_closingClickAt;
    QTimer m_closedRelease;
};
