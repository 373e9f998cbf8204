#include "AskAI/Views/AskAIPanelWindow.h"

#include "AskAI/AskAIController.h"
#include "AskAI/AskAIImage.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/OwnWindowsHidden.h"
#include "AskAI/Views/AskAIInputView.h"
#include "AskAI/Views/AskAIPanelView.h"
#include "Shared/IdleMemory.h"
#include "Shared/Log.h"
#include "Theme/DrawingCaches.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

using namespace AskAIPanelGeometry;

AskAIPanelWindow::AskAIPanelWindow(AskAIController& owner)
    : QWidget(nullptr, FloatingPanel::windowFlags)
    , controller(&owner)
    , view(nullptr)
    , floating(*this, fadeMilliseconds, [this](bool opaque) {
        if (view)
            view->setOpaque(opaque);
    })
{
    setObjectName(QStringLiteral("askai.panel"));
    setWindowTitle(QStringLiteral("Ask AI"));
    setAcceptDrops(true);
    view = new AskAIPanelView(owner, makeChrome(), this);
    view->setOpaque(!floating.compositing());
    // A window manager's move holds the keyboard for a while, and a window of
    // our own may take it; only the keyboard going to another application's
    // window takes the panel away.
    connect(&focusWatch, &X11FocusWatch::keyboardLeft, this, [this] {
        if (QWidget::isVisible() && !OwnWindowsHidden::isActive())
            hide(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window sets every frame itself; the content's size never holds it back.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(view, 0, Qt::AlignTop);
    closedRelease.setSingleShot(true);
    closedRelease.setInterval(closedKeptFor);
    connect(&closedRelease, &QTimer::timeout, this, &AskAIPanelWindow::releaseClosedWindow);
}

std::unique_ptr<AskAIPanelControlling> AskAIPanelWindow::make(AskAIController& controller)
{
    return std::make_unique<AskAIPanelWindow>(controller);
}

AskAIPanelChrome AskAIPanelWindow::makeChrome()
{
    QPointer<AskAIPanelWindow> self = this;
    const auto pointerX = [] { return double(QCursor::pos().x()); };
    return {
        [self](double height) { if (self) self->followContentHeight(height); },
        [self, pointerX] { if (self) self->beginResize(pointerX()); },
        [self, pointerX](AskAIResizeEdge edge) { if (self) self->resize(edge, pointerX()); },
        [self](AskAIResizeEdge edge) { if (self) self->endResize(edge); },
        [self] { if (self) self->resetPosition(); },
        [self] { if (self) self->resetWidth(); },
    };
}

void AskAIPanelWindow::place()
{
    const FloatingPanel::Desktop desktop = FloatingPanel::desktop();
    std::optional<AskAIPanelPosition> saved;
    double width = defaultWidth;
    if (controller) {
        saved = controller->store().prefs().panelPosition;
        width = controller->store().prefs().panelWidth;
    }
    // Without any screen there is nowhere to go: the last placement stays.
    if (const auto found = placeForShow(desktop.screens, desktop.pointer, desktop.mainIndex, saved, width)) {
        placed = *found;
        placedOnce = true;
    }
    publishLayout();
}

void AskAIPanelWindow::publishLayout()
{
    if (!placedOnce || !controller)
        return;
    view->setFixedWidth(int(placed.width));
    controller->updatePanelLayout(placed.width, maxPanelHeight(placed.anchorTop, placed.visibleFrame));
}

void AskAIPanelWindow::applyFrame()
{
    if (!placedOnce)
        return;
    const Rect frame = AskAIPanelGeometry::frame(placed.anchorTop, contentHeight, placed.visibleFrame, placed.width);
    const QRect target = toQt(frame, FloatingPanel::primaryHeight()).toRect();
    settingFrame = true;
    view->setFixedSize(target.size());
    // A window of fixed size is one tiling compositors float at its own size.
    setFixedSize(target.size());
    setGeometry(target);
    appliedTopLeft = target.topLeft();
    settingFrame = false;
}

void AskAIPanelWindow::followContentHeight(double height)
{
    if (height <= 0 || std::abs(height - contentHeight) <= 0.5)
        return;
    contentHeight = height;
    if (QWidget::isVisible())
        applyFrame();
}

void AskAIPanelWindow::show(bool animated)
{
    // A running fade-out finds a newer ticket and leaves the panel up.
    ++fadeID;
    fading = false;
    closedRelease.stop();
    floating.stopFade();
    const bool fades = animated && floating.animatesFades();
    floating.setOpacity(fades ? 0.0 : 1.0);
    place();
    const int fitting = view->preferredHeight();
    if (fitting > 0)
        contentHeight = std::min(placed.visibleFrame.height, double(fitting));
    applyFrame();
    floating.present();
    focusWatch.watch(quint32(winId()));
    if (fades)
        floating.fade(1.0, {});
}

bool AskAIPanelWindow::hasKeyboard() const
{
    // Only another window of ours holding it counts against: with no window of
    // ours focused, the panel counts as the one the key is about.
    const QWindow* focused = QGuiApplication::focusWindow();
    return QWidget::isVisible() && (!focused || focused == windowHandle());
}

void AskAIPanelWindow::hide(bool animated)
{
    if (!QWidget::isVisible() || fading)
        return;
    if (animated && floating.animatesFades()) {
        fading = true;
        const qint64 ticket = ++fadeID;
        QPointer<AskAIPanelWindow> self = this;
        floating.fade(0.0, [self, ticket] {
            if (!self || self->fadeID != ticket)
                return;
            self->fading = false;
            self->orderOff();
        });
        return;
    }
    orderOff();
}

void AskAIPanelWindow::orderOff()
{
    QWidget::hide();
    floating.setOpacity(1.0);
    closedRelease.start();
    if (controller)
        controller->setLastClosedAt(QDateTime::currentDateTimeUtc());
}

void AskAIPanelWindow::releaseClosedWindow()
{
    if (QWidget::isVisible() || fading || !testAttribute(Qt::WA_WState_Created))
        return;
    // The X window goes with its backing store; the widgets, and with them
    // what the transcript shows and where it stands, stay for the next show,
    // which makes a new window.
    focusWatch.watch(0);
    destroy();
    // The pictures it drew, and the fonts no widget of it still holds, are of
    // no use while nothing of Ask AI is on screen.
    DrawingCaches::release();
    IdleMemory::releaseSoon();
    qCInfo(lcAskAI).noquote() << "Vorn: closed Ask AI panel released";
}

void AskAIPanelWindow::focusPrompt()
{
    AskAIInputView* prompt = view->promptField();
    prompt->setFocus(Qt::ActiveWindowFocusReason);
    prompt->moveCursor(QTextCursor::End);
}

void AskAIPanelWindow::beginResize(double pointerX)
{
    resizeStart = ResizeStart{fromQt(QRectF(geometry()), FloatingPanel::primaryHeight()), pointerX};
}

void AskAIPanelWindow::resize(AskAIResizeEdge edge, double pointerX)
{
    if (!resizeStart || !placedOnce)
        return;
    const double dx = pointerX - resizeStart->pointerX;
    const double visibleWidth = placed.visibleFrame.width;
    double left = placed.anchorTop.x();
    if (edge == AskAIResizeEdge::trailing) {
        placed.width = clampedWidth(resizeStart->frame.width + dx, visibleWidth);
    } else {
        // The right edge stays where it was when the drag began.
        placed.width = clampedWidth(resizeStart->frame.width - dx, visibleWidth);
        left = resizeStart->frame.maxX() - placed.width;
    }
    placed.anchorTop = QPointF(left, placed.anchorTop.y());
    publishLayout();
    applyFrame();
}

void AskAIPanelWindow::endResize(AskAIResizeEdge edge)
{
    if (!resizeStart)
        return;
    resizeStart.reset();
    if (!controller)
        return;
    controller->savePanelWidth(placed.width);
    // Without a saved position the next show centres the panel with its new width.
    if (edge == AskAIResizeEdge::leading && controller->store().prefs().panelPosition && placedOnce)
        controller->savePanelPosition(AskAIPanelPosition{placed.anchorTop.x(), placed.anchorTop.y()});
}

void AskAIPanelWindow::resetPosition()
{
    if (controller)
        controller->savePanelPosition(std::nullopt);
    if (!placedOnce)
        return;
    placed.anchorTop = defaultAnchor(placed.visibleFrame, placed.width);
    publishLayout();
    applyFrame();
}

void AskAIPanelWindow::resetWidth()
{
    if (!placedOnce)
        return;
    const double old = placed.width;
    placed.width = AskAIPanelGeometry::resetWidth(placed.visibleFrame.width);
    if (controller)
        controller->savePanelWidth(placed.width);
    if (controller && controller->store().prefs().panelPosition) {
        // The panel keeps its horizontal centre.
        placed.anchorTop = clampedAnchor({placed.anchorTop.x() + (old - placed.width) * 0.5, placed.anchorTop.y()},
                                         placed.visibleFrame, placed.width);
        controller->savePanelPosition(AskAIPanelPosition{placed.anchorTop.x(), placed.anchorTop.y()});
    } else {
        placed.anchorTop = defaultAnchor(placed.visibleFrame, placed.width);
    }
    publishLayout();
    applyFrame();
}

void AskAIPanelWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Only the user's drags (or the desktop's own moves) count, never the panel's own frames.
    if (settingFrame || !QWidget::isVisible() || pos() == appliedTopLeft)
        return;
    appliedTopLeft = pos();
    const Rect frame = fromQt(QRectF(geometry()), FloatingPanel::primaryHeight());
    placed.anchorTop = QPointF(frame.x, frame.maxY());
    if (const QScreen* here = screen())
        placed.visibleFrame = fromQt(here->availableGeometry(), FloatingPanel::primaryHeight());
    publishLayout();
    if (controller)
        controller->savePanelPosition(AskAIPanelPosition{frame.x, frame.maxY()});
}

void AskAIPanelWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape with the keyboard elsewhere in the panel than the prompt.
    if (event->key() == Qt::Key_Escape && controller) {
        controller->escape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AskAIPanelWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (AskAIImage::sources(*event->mimeData()).isEmpty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AskAIPanelWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (AskAIImage::sources(*event->mimeData()).isEmpty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AskAIPanelWindow::dropEvent(QDropEvent* event)
{
    if (!controller || !controller->attachImages(*event->mimeData()))
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    activateWindow();
    focusPrompt();
}

void AskAIPanelWindow::changeEvent(QEvent* event)
{
    // Another window took the keyboard: the panel goes at once. On X the
    // focus watch decides, since a window manager's grab deactivates it too.
    if (event->type() == QEvent::ActivationChange && QWidget::isVisible() && !isActiveWindow() &&
        QGuiApplication::platformName() != QLatin1String("xcb") && !OwnWindowsHidden::isActive())
        hide(false);
    QWidget::changeEvent(event);
}
