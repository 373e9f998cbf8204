#include "App/QtDockPolicyBackend.h"

#include "Shared/Preferences.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

const char* const kShowDockIconKey = "showDockIcon";

}

QtDockPolicyBackend::QtDockPolicyBackend(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

QtDockPolicyBackend::~QtDockPolicyBackend()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void QtDockPolicyBackend::setPolicy(Policy policy)
{
    m_policy = policy;
    if (policy == Policy::regular) {
        keepTaskbarEntry();
        return;
    }
    // Accessory: the tray only, so a parked window loses its entry too.
    if (QWidget* parked = m_parked) {
        m_parked = nullptr;
        // It keeps its minimised state while hidden: clearing it would map the
        // window again on X11. Whoever shows it again restores it.
        parked->hide();
    }
}

void QtDockPolicyBackend::keepTaskbarEntry()
{
    QWidget* window = m_taskbarWindow;
    if (!window || window == m_parked || !showDockIcon() || userWindowVisible(nullptr))
        return;
    park(window);
}

bool QtDockPolicyBackend::isParked(const QWidget* window) const
{
    return window && window == m_parked;
}

void QtDockPolicyBackend::park(QWidget* window)
{
    m_parked = window;
    window->showMinimized();
}

void QtDockPolicyBackend::activate()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isUserWindow(widget) && widget->isVisible() && !isParked(widget)) {
            widget->raise();
            widget->activateWindow();
            return;
        }
    }
}

bool QtDockPolicyBackend::showDockIcon() const
{
    return Preferences::shared().flag(QLatin1String(kShowDockIconKey));
}

bool QtDockPolicyBackend::closeTitledWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!isTitledWindow(widget) || !widget->isVisible() || isParked(widget))
            continue;
        // With "showDockIcon" on, the close of the task-bar window parks it.
        widget->close();
        if (widget->isVisible() && !isParked(widget))
            widget->hide();
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isTitledWindow(widget) && widget->isVisible() && !isParked(widget))
            return true;
    return false;
}

bool QtDockPolicyBackend::userWindowVisible(const void* except) const
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != except && isUserWindow(widget) && widget->isVisible() && !isParked(widget))
            return true;
    return false;
}

void QtDockPolicyBackend::later(std::function<void()> block)
{
    QTimer::singleShot(0, this, std::move(block));
}

bool QtDockPolicyBackend::isTitledWindow(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return false;
    return !widget->windowFlags().testFlag(Qt::FramelessWindowHint);
}

bool QtDockPolicyBackend::isUserWindow(const QWidget* widget)
{
    return isTitledWindow(widget) && widget->windowType() != Qt::Tool;
}

bool QtDockPolicyBackend::eventFilter(QObject* watched, QEvent* event)
{
    // A window the application hides (a close that went through, not a
    // minimise, which the window system reports as its own hide) is closing.
    const QEvent::Type type = event->type();
    if (type == QEvent::Close && watched == m_taskbarWindow.data() && showDockIcon()) {
        // The task-bar window closes into its task-bar entry instead.
        auto* window = static_cast<QWidget*>(watched);
        if (window->isVisible()) {
            event->ignore();
            park(window);
            return true;
        }
        return false;
    }
    // Restored from its entry (or by the shell): an ordinary window again.
    if (type == QEvent::WindowStateChange && watched == m_parked.data() && !m_parked->isMinimized())
        m_parked = nullptr;
    const bool closing = type == QEvent::Hide && !event->spontaneous();
    if (type != QEvent::WindowActivate && !closing)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!isUserWindow(widget))
        return false;
    if (closing && widget == m_parked)
        m_parked = nullptr;
    if (closing && userWindowWillClose)
        userWindowWillClose(widget);
    else if (!closing && userWindowBecameMain)
        userWindowBecameMain();
    return false;
}
