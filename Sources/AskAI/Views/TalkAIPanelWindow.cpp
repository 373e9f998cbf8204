#include "AskAI/Views/TalkAIPanelWindow.h"

#include "AskAI/AskAIStore.h"
#include "AskAI/TalkAIController.h"
#include "AskAI/TalkAIPanelGeometry.h"
#include "AskAI/Views/TalkAIPanelView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

using namespace AskAIPanelGeometry;

namespace {

constexpr quint32 x11LockMask = 0x2;

}

TalkAIPanelWindow::TalkAIPanelWindow(TalkAIController& owner, AskAIStore& prefs)
    : QWidget(nullptr, FloatingPanel::windowFlags)
    , controller(&owner)
    , store(prefs)
    , view(new TalkAIPanelView(owner, prefs, this))
    , floating(*this, fadeMilliseconds, [this](bool opaque) { view->setOpaque(opaque); })
{
    view->setOpaque(!floating.compositing());
    setObjectName(QStringLiteral("talkai.panel"));
    setWindowTitle(QStringLiteral("Talk AI"));
    setFixedSize(int(TalkAIPanelGeometry::width), int(TalkAIPanelGeometry::height));
    // The card itself holds the keyboard: none of its buttons take focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    QPointer<TalkAIController> weak = controller;
    onCancel = [weak] {
        if (weak)
            weak->endSession(false);
    };
    onSpace = [weak] {
        if (weak)
            weak->finishTurn();
    };
}

TalkAIPanelWindow::Factory TalkAIPanelWindow::factory(AskAIStore& store)
{
    return [&store](TalkAIController& controller) -> std::unique_ptr<TalkAIPanelControlling> {
        return std::make_unique<TalkAIPanelWindow>(controller, store);
    };
}

void TalkAIPanelWindow::place()
{
    const FloatingPanel::Desktop desktop = FloatingPanel::desktop();
    std::optional<AskAIPanelPosition> saved;
    double panelWidth = defaultWidth;
    if (controller) {
        saved = store.prefs().panelPosition;
        panelWidth = store.prefs().panelWidth;
    }
    // Without any screen there is nowhere to go: the card stays where it was.
    const auto frame = TalkAIPanelGeometry::frameForShow(desktop.screens, desktop.pointer, desktop.mainIndex, saved,
                                                         panelWidth);
    if (!frame)
        return;
    const QRect target = toQt(*frame, desktop.primaryHeight).toRect();
    isPlacing = true;
    setGeometry(target);
    placedTopLeft = target.topLeft();
    isPlacing = false;
}

void TalkAIPanelWindow::show()
{
    // A fade-out still running stops here; the card is shown afresh.
    floating.stopFade();
    place();
    floating.setOpacity(floating.animatesFades() ? 0.0 : 1.0);
    floating.present();
    setFocus(Qt::ActiveWindowFocusReason);
    floating.fade(1.0, {});
}

void TalkAIPanelWindow::hide(bool animated)
{
    if (!animated) {
        floating.stopFade();
        QWidget::hide();
        return;
    }
    QPointer<TalkAIPanelWindow> self = this;
    floating.fade(0.0, [self] {
        if (!self)
            return;
        // A conversation that began during the fade keeps its card.
        if (self->controller && !self->controller->phase().is(TalkAIController::PhaseCase::idle))
            return;
        self->QWidget::hide();
    });
}

bool TalkAIPanelWindow::takesSpace(Qt::KeyboardModifiers modifiers, quint32 nativeModifiers, bool onX11)
{
    if (modifiers != Qt::NoModifier)
        return false;
    return !(onX11 && (nativeModifiers & x11LockMask));
}

bool TalkAIPanelWindow::handleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space &&
        takesSpace(event->modifiers(), event->nativeModifiers(), QGuiApplication::platformName() == QLatin1String("xcb"))) {
        // A held Space acts once; its repeats stop here too.
        if (!event->isAutoRepeat() && onSpace)
            onSpace();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return true;
    }
    return false;
}

bool TalkAIPanelWindow::event(QEvent* event)
{
    // Shortcut overrides first, so no shortcut of the application sees the card's two keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape ||
            (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TalkAIPanelWindow::mousePressEvent(QMouseEvent* event)
{
    // A press that no button took drags the card; the desktop moves it.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TalkAIPanelWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The card's own placement never counts, nor a move back onto it.
    if (isPlacing || !controller || !QWidget::isVisible() || pos() == placedTopLeft)
        return;
    placedTopLeft = pos();
    const Rect frame = fromQt(QRectF(geometry()), FloatingPanel::primaryHeight());
    const AskAIPanelPosition position = TalkAIPanelGeometry::savedPosition(frame, store.prefs().panelWidth);
    store.update([&](AskAIPrefs& prefs) { prefs.panelPosition = position; });
}
