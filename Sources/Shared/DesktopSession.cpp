/*
 * Judges the session and its displays from environment variables alone. choosePlatform may set
 * QT_QPA_PLATFORM, which hasDisplay and xcbIsOwnPreference then read, so it has to run before
 * them.
 */
#include "Shared/DesktopSession.h"

#include <QByteArray>
#include <QString>

namespace DesktopSession {

namespace {

bool xcbChosenHere = false;

}

bool isWayland()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void choosePlatform()
{
    if (isWayland() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        xcbChosenHere = true;
    }
}

bool xcbIsOwnPreference()
{
    // Once the variable holds another value, the earlier choice no longer counts.
    return xcbChosenHere && qgetenv("QT_QPA_PLATFORM") == "xcb";
}

bool isXwayland()
{
    return isWayland() && !qEnvironmentVariableIsEmpty("DISPLAY");
}

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // A prefix test, so a list such as "wayland;xcb" is judged by its first entry.
    if (platform.startsWith("xcb"))
        return x11;
    if (platform.startsWith("wayland"))
        return wayland;
    return !platform.isEmpty() || x11 || wayland;
}

}
