#include "Menubar/MenubarPopover.h"

#include "Menubar/CurrentDesktop.h"
#include "Menubar/X11ClickReplay.h"
#include "Shared/IdleMemory.h"
#include "Shared/Log.h"
#include "Theme/DrawingCaches.h"
#include "Theme/VORNThemeBinder.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QVBoxLayout>

namespace {

constexpr int kGap = 4;
// How long the item waits for the click passed on. Where the host's click
// tells its place (the pointer's, xfce4-panel's; our own XEmbed icon's
// geometry), that click is known by it, and a busy host has long to answer;
// elsewhere only by time, a user's next click on the item coming later.
constexpr qint64 kPlacedClosingClickMs = 10000;
constexpr qint64 kUnplacedClosingClickMs = 1500;

int xButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
    }
}

} // namespace

MenubarPopover::MenubarPopover(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_closedRelease.setSingleShot(true);
    m_closedRelease.setInterval(closedKeptFor);
    connect(&m_closedRelease, &QTimer::timeout, this, &MenubarPopover::releaseClosedWindow);
}

void MenubarPopover::replaceContent(std::unique_ptr<QWidget> content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content.release();
    if (m_content)
        layout()->addWidget(m_content);
    adjustSize();
}

void MenubarPopover::present(std::unique_ptr<QWidget> content, const QRect& anchor)
{
    replaceContent(std::move(content));
    m_closingClick.invalidate();
    const QPoint pointer = QCursor::pos();
    QRect available = availableAreaAt(anchor.isValid() ? anchor.center() : pointer);
    if (!available.isValid())
        available = QRect(QPoint(0, 0), size());
    const QRect target = anchor.isValid() ? anchor : unknownIconAnchor(pointer, available, CurrentDesktop::isGnomeShell());
    move(placement(size(), target, pointer, available));
    m_closedRelease.stop();
    show();
    activateWindow();
}

QRect MenubarPopover::availableAreaAt(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect MenubarPopover::unknownIconAnchor(const QPoint& pointer, const QRect& available, bool gnomeShell)
{
    if (!gnomeShell)
        return QRect(pointer, QSize(1, 1));
    // The bar itself lies just above the available area.
    return QRect(available.right(), available.top() - 1, 1, 1);
}

QPoint MenubarPopover::placement(const QSize& size, const QRect& anchor, const QPoint& pointer, const QRect& available)
{
    const QRect target = anchor.isValid() ? anchor : QRect(pointer, QSize(1, 1));
    // Below the icon on a top panel, above it on a bottom one.
    int y = target.bottom() + 1 + kGap;
    if (y + size.height() > available.bottom() + 1)
        y = target.top() - kGap - size.height();
    int x = target.center().x() - size.width() / 2;
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

void MenubarPopover::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    // Square corners: a pop-up window has no transparency without a compositor.
    painter.fillRect(rect(), theme.windowBg);
    painter.setPen(QPen(theme.groupBorder, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void MenubarPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The content and its observation of the store live only while shown.
    replaceContent(nullptr);
    m_closedRelease.start();
    emit closed();
}

void MenubarPopover::releaseClosedWindow()
{
    if (isVisible())
        return;
    // The X window goes with the backing store it drew into (Escape, a
    // close, already took the window but not the store); the next present()
    // makes a new window for the same popover.
    destroy();
    // What the content drew with, its pictures and its fonts, is of no use
    // while no popover shows.
    DrawingCaches::release();
    IdleMemory::releaseSoon();
    qCInfo(lcMenubar).noquote() << "Vorn: closed popover released:" << accessibleName();
}

void MenubarPopover::mousePressEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()) || !xButton(event->button())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Closing waits for the release: while the button is down the server
    // would not take the same button's press again.
    m_pressedOutside = event->button();
    m_pressedOutsideAt = event->globalPosition().toPoint();
    event->accept();
}

void MenubarPopover::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedOutside != event->button()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int button = xButton(m_pressedOutside);
    m_pressedOutside = Qt::NoButton;
    event->accept();
    // Hiding lets go of the pointer first, so the click passed on reaches the
    // window under it: another item opens its own popover, the panel or the
    // desktop does what a click there does.
    hide();
    // A press that moved away before its release was a drag, not a click: it
    // only closes the popover. Passed on, it would click what lies where it ended.
    const QPoint releasedAt = event->globalPosition().toPoint();
    if ((releasedAt - m_pressedOutsideAt).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
        return;
    if (X11ClickReplay::click(button)) {
        m_closingClick.start();
        m_closingClickAt = releasedAt;
    }
}

bool MenubarPopover::takeClosingClick(const QRect& anchor)
{
    if (!m_closingClick.isValid())
        return false;
    const qint64 limit = anchor.contains(m_closingClickAt) ? kPlacedClosingClickMs : kUnplacedClosingClickMs;
    const bool closing = m_closingClick.elapsed() < limit;
    m_closingClick.invalidate();
    return closing;
}
