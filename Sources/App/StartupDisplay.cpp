#include "App/StartupDisplay.h"

#include "Shared/DesktopSession.h"
#include "Shared/UnixSocketProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

#include <xcb/xcb.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace StartupDisplay {

namespace {

// An X server that accepts but never answers (stopped) would hold the start
// in xcb_connect for good: the check gives up after this long.
constexpr std::chrono::milliseconds kXServerPatience {2500};

// Qt's own choice when no platform is named: Wayland in a session that has
// only a Wayland display. Where choosePlatform() preferred xcb in a Wayland
// session, Wayland is there to fall back on.
QStringList platformsToTry()
{
    if (DesktopSession::xcbIsOwnPreference())
        return {QStringLiteral("xcb"), QStringLiteral("wayland")};
    const QString named = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!named.isEmpty())
        return named.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"))
        return {QStringLiteral("wayland"), QStringLiteral("xcb")};
    return {QStringLiteral("xcb")};
}

// "wayland-egl:option" names the plugin "wayland-egl".
QString pluginKey(const QString& platform)
{
    return platform.section(QLatin1Char(':'), 0, 0).trimmed();
}

// The folders Qt loads platform plugins from, in its order.
QStringList pluginFolders()
{
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << own;
    QStringList libraryPaths = QCoreApplication::libraryPaths();
    libraryPaths << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    for (const QString& path : libraryPaths)
        folders << QDir(path).filePath(QStringLiteral("platforms"));
    return folders;
}

bool pluginNamesKey(const QString& file, const QString& key)
{
    const QJsonObject data = QPluginLoader(file).metaData();
    const QJsonArray keys = data.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
    for (const QJsonValue& name : keys)
        if (name.toString().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool hasPlugin(const QString& key)
{
    for (const QString& folder : pluginFolders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files))
            if (pluginNamesKey(dir.filePath(file), key))
                return true;
    }
    return false;
}

QString waylandDisplayName()
{
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    return name.isEmpty() ? QStringLiteral("wayland-0") : name;
}

// Where the compositor listens: an absolute WAYLAND_DISPLAY as it stands,
// else that name in XDG_RUNTIME_DIR.
QString waylandSocketPath()
{
    const QString name = waylandDisplayName();
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(name);
}

bool xServerAnswers()
{
    // The connection is tried on a thread of its own, left behind blocked if
    // the server never answers: the process ends soon after anyway.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    std::thread([answer] {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const bool answers = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        answer->set_value(answers);
    }).detach();
    return answered.wait_for(kXServerPatience) == std::future_status::ready && answered.get();
}

QString displayProblem(const QString& key)
{
    if (key.startsWith(QLatin1String("wayland"))) {
        const QString socketPath = waylandSocketPath();
        if (unixSocketListens(socketPath))
            return {};
        if (socketPath.isEmpty())
            return QStringLiteral("Vorn: the Wayland display %1 cannot be found: XDG_RUNTIME_DIR is not set")
                .arg(waylandDisplayName());
        return QStringLiteral("Vorn: the Wayland display %1 does not answer (nothing accepts connections at %2)")
            .arg(waylandDisplayName(), socketPath);
    }
    if (key == QLatin1String("xcb")) {
        if (xServerAnswers())
            return {};
        return QStringLiteral("Vorn: the X display %1 does not answer").arg(qEnvironmentVariable("DISPLAY"));
    }
    return {};
}

QString pluginProblem(const QString& key)
{
    if (hasPlugin(key))
        return {};
    if (key.startsWith(QLatin1String("wayland")))
        return QStringLiteral("Vorn: Qt's Wayland platform plugin (Debian package qt6-wayland) is not installed, "
                              "so Vorn cannot open windows on the Wayland display %1").arg(waylandDisplayName());
    if (key == QLatin1String("xcb"))
        return QStringLiteral("Vorn: Qt's X11 platform plugin (Debian package qt6-qpa-plugins) is not installed, "
                              "so Vorn cannot open windows on the X display %1").arg(qEnvironmentVariable("DISPLAY"));
    return QStringLiteral("Vorn: Qt has no platform plugin \"%1\" (QT_QPA_PLATFORM)").arg(key);
}

}

QString problem()
{
    const bool fallbackAllowed = DesktopSession::xcbIsOwnPreference();
    QString first;
    for (const QString& platform : platformsToTry()) {
        const QString key = pluginKey(platform);
        QString found = pluginProblem(key);
        if (found.isEmpty())
            found = displayProblem(key);
        if (found.isEmpty()) {
            if (fallbackAllowed)
                qputenv("QT_QPA_PLATFORM", platform.toLatin1());
            return {};
        }
        if (first.isEmpty())
            first = found;
    }
    return first;
}

}
