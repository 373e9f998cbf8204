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
}

void QtDockPolicyBackend::activate()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isUserWindow(widget) && widget->isVisible()) {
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
        if (!isTitledWindow(widget) || !widget->isVisible())
            continue;
        widget->close();
        if (widget->isVisible())
            widget->hide();
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isTitledWindow(widget) && widget->isVisible())
            return true;
    return false;
}

bool QtDockPolicyBackend::userWindowVisible(const void* except) const
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != except && isUserWindow(widget) && widget->isVisible())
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
    const bool closing = type == QEvent::Hide && !event->spontaneous();
    if (type != QEvent::WindowActivate && !closing)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!isUserWindow(widget))
        return false;
    if (closing && userWindowWillClose)
        userWindowWillClose(widget);
    else if (!closing && userWindowBecameMain)
        userWindowBecameMain();
    return false;
}
