#include "App/WindowActivation.h"

#include "App/StartupNotification.h"
#include "App/WaylandActivationRequest.h"
#include "Shared/Log.h"
#include "Shared/PendingActivation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Qt's Wayland platform activates with the token in XDG_ACTIVATION_TOKEN at
// the time of the request, and takes it out; it is never left behind.
void activateWithToken(QWidget* window, const QString& token)
{
    qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    window->activateWindow();
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

}

void WindowActivation::activate(QWidget* window)
{
    const ActivationToken token = PendingActivation::take();
    if (!onWayland()) {
        // Qt asks with the time of the last X event it saw, from before the
        // user's click where the click went to another program (a panel, or
        // GNOME Shell's own bar seen through Xwayland): mutter refuses that.
        // A startup id says when the user acted.
        if (const std::optional<quint32> time = StartupNotification::timeOf(token.startupId))
            StartupNotification::activateAt(quint32(window->window()->winId()), *time);
        else
            window->activateWindow();
        StartupNotification::complete(token.startupId);
        return;
    }
    if (!token.wayland.isEmpty()) {
        qCInfo(lcApp) << "Vorn: a window comes forward with the token it was given";
        activateWithToken(window, token.wayland);
        return;
    }
    // Another window of ours has the keyboard: Qt asks with its last input,
    // which the compositor grants. Qt may believe the window itself still has
    // it long after the keyboard left (one on a workspace out of view never
    // learns), so then, as with no window of ours focused, the application
    // asks for a token of its own.
    const QWindow* focused = QGuiApplication::focusWindow();
    if (focused && focused != window->window()->windowHandle()) {
        window->activateWindow();
        return;
    }
    qCInfo(lcApp) << "Vorn: a window comes forward without a token; asking the compositor for one";
    QPointer<QWidget> target = window;
    WaylandActivationRequest::request(window, [target](const QString& own) {
        if (target && !own.isEmpty())
            activateWithToken(target, own);
    });
}

void WindowActivation::dropUnused()
{
    StartupNotification::complete(PendingActivation::take().startupId);
    // Nor may Qt spend a launch's token, long expired, on a later window.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}
