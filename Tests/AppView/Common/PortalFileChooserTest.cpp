// The file chooser asks the desktop's portal when one is on the session bus,
// and opens Qt's dialog when none answers: a private bus with a stand-in portal.
#include "AppView/Screens/Common/PathChooser.h"

#include "Support/RunTask.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileDialog>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// org.freedesktop.portal.FileChooser answering every OpenFile with `code` and `uris`.
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    explicit StandInPortal(QDBusConnection bus) : bus(std::move(bus)) {}
    // The response code sent back: in the portal protocol 0 means the user picked and 1 that they
    // cancelled.
    uint code = 0;
    QStringList uris;
    // The title and options of the latest request, kept for the test to inspect.
    QString title;
    QVariantMap options;

public slots:
    // Exported as a D-Bus method. Qt fills in the trailing QDBusMessage itself; it is not one of
    // the caller's arguments, and here it supplies the caller's bus name.
    QDBusObjectPath OpenFile(const QString&, const QString& asked, const QVariantMap& given, const QDBusMessage& call)
    {
        title = asked;
        options = given;
        // The portal protocol derives the request path from the caller's unique name and token, so
        // a caller can listen before the reply arrives. For example, sender ":1.42" with token "t"
        // loses its colon, becomes "1_42", and the path ends in "1_42/t".
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' +
                               given.value(QStringLiteral("handle_token")).toString();
        // The user answers later, as a signal on the request object.
        QTimer::singleShot(20, this, [this, handle] {
            QDBusMessage answer = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            answer << code << QVariantMap{{QStringLiteral("uris"), uris}};
            bus.send(answer);
        });
        return QDBusObjectPath(handle);
    }

private:
    QDBusConnection bus;
};

struct PrivateBus {
    PrivateBus()
    {
        // Without forking, the daemon stays this process's child, so the destructor can kill it.
        // It prints its address to standard output, where readLine picks it up.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // Also stops waiting when the daemon fails to start or exits early; the address is then
        // empty, which the test asserts against first.
        waitUntil([this] { return daemon.canReadLine() || daemon.state() == QProcess::NotRunning; });
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps named connections open until they are disconnected by name, so they are closed
        // before the daemon goes.
        for (const QString& name : names)
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }
    // Each name must be new: Qt hands back the existing connection for a name already in use.
    QDBusConnection connect(const QString& name)
    {
        names << name;
        return QDBusConnection::connectToBus(address, name);
    }
    QProcess daemon;
    QString address;
    QStringList names;
};

}

TEST(PortalFileChooser, AsksTheDesktopsPortalWhereOneRunsElseOpensQtsDialog)
{
    // Declared first so that it is destroyed last, after the portal and the connection handles
    // that use its daemon.
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection desktop = bus.connect(QStringLiteral("portal"));
    StandInPortal portal(desktop);
    // The object is registered before the service name, so a caller that finds the name also finds
    // the object.
    ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    // A second connection with its own unique name, so requests travel over the bus as they would
    // from another program.
    QDBusConnection app = bus.connect(QStringLiteral("app"));

    const struct {
        PathChooser::Pick pick;
        uint code;
        QStringList uris;
        QStringList picked;
    } cases[] = {
        {PathChooser::Pick::file, 0, {QStringLiteral("file:///opt/brumo/brumo")}, {QStringLiteral("/opt/brumo/brumo")}},
        {PathChooser::Pick::folder, 0, {QStringLiteral("file:///srv/models")}, {QStringLiteral("/srv/models")}},
        {PathChooser::Pick::file, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        portal.code = c.code;
        portal.uris = c.uris;
        // The wait below relies on this: a title left from the previous case would look like a
        // request that had already arrived.
        portal.title.clear();
        QWidget parent;
        QStringList picked;
        PathChooser::open(app, &parent, c.pick, QStringLiteral("Select"),
                          QStringLiteral("Choose the brumo or brumo-m1 launcher."),
                          [&picked](const QString& path) { picked << path; });
        // Once the portal has answered, the request is gone from the window.
        ASSERT_TRUE(waitUntil([&] { return !portal.title.isEmpty() && parent.children().isEmpty(); }));
        EXPECT_EQ(portal.title, QStringLiteral("Choose the brumo or brumo-m1 launcher."));
        EXPECT_EQ(portal.options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Select"));
        EXPECT_EQ(portal.options.value(QStringLiteral("directory")).toBool(), c.pick == PathChooser::Pick::folder);
        EXPECT_EQ(picked, c.picked);
        EXPECT_EQ(parent.findChild<QFileDialog*>(), nullptr);
    }

    // With the portal gone from the bus, Qt's dialog opens in its place.
    ASSERT_TRUE(desktop.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop")));
    QWidget parent;
    PathChooser::open(app, &parent, PathChooser::Pick::file, QStringLiteral("Select"), QStringLiteral("Choose one"),
                      [](const QString&) {});
    ASSERT_TRUE(waitUntil([&] { return parent.findChild<QFileDialog*>() != nullptr; }));
    EXPECT_EQ(parent.findChild<QFileDialog*>()->windowTitle(), QStringLiteral("Choose one"));
    parent.findChild<QFileDialog*>()->reject();
}

#include "PortalFileChooserTest.moc"
