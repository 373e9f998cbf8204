#include "AppView/Screens/Common/PortalFileChooser.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The portal places the dialog over the window it is told of; X11 is the one it can be told of here.
QString parentWindow(QWidget* parent)
{
    if (!parent || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(parent->window()->winId(), 16);
}

}

void PortalFileChooser::open(const QDBusConnection& bus, QWidget* parent, Request request)
{
    auto* chooser = new PortalFileChooser(bus, parent, std::move(request));
    chooser->ask(parent);
}

PortalFileChooser::PortalFileChooser(const QDBusConnection& bus, QWidget* parent, Request request)
    : QObject(parent)
    , bus(bus)
    , request(std::move(request))
{
    static int count = 0;
    token = QStringLiteral("vorn%1").arg(++count);
}

void PortalFileChooser::ask(QWidget* parent)
{
    // The answer is a signal on a request object; listen where it will be
    // before asking, so that a quick answer is not missed.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    listenAt(portalPath + QStringLiteral("/request/") + sender + u'/' + token);

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                       QStringLiteral("org.freedesktop.portal.FileChooser"),
                                                       QStringLiteral("OpenFile"));
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("accept_label"), request.acceptLabel},
                        {QStringLiteral("modal"), true}};
    if (request.folder)
        options.insert(QStringLiteral("directory"), true);
    call << parentWindow(parent) << request.title << options;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            const auto unavailable = request.unavailable;
            deleteLater();
            if (unavailable)
                unavailable();
            return;
        }
        // An older portal may put the request elsewhere than asked.
        if (reply.value().path() != listening)
            listenAt(reply.value().path());
    });
}

void PortalFileChooser::listenAt(const QString& path)
{
    if (!listening.isEmpty())
        bus.disconnect(portalService, listening, requestInterface, QStringLiteral("Response"), this,
                       SLOT(response(uint, QVariantMap)));
    listening = path;
    bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                SLOT(response(uint, QVariantMap)));
}

void PortalFileChooser::response(uint code, const QVariantMap& results)
{
    deleteLater();
    // 0 is a pick; 1 a cancel; anything else the portal gave up.
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    if (code != 0 || uris.isEmpty())
        return;
    const QString path = QUrl(uris.first()).toLocalFile();
    if (!path.isEmpty() && request.chosen)
        request.chosen(path);
}
