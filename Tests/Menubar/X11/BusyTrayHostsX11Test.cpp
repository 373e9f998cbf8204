// Every tray item in a real panel's tray while the processor is busy, as it
// is at a login: each item stands in the panel's StatusNotifier watcher once,
// registered once, and stays (the items are this process's, on a session bus
// of the test's own that the panel shares).
#include "Menubar/MenubarMetricItemsController.h"
#include "Menubar/MenubarMetricsStore.h"
#include "Menubar/SystemMenubarItemsController.h"
#include "Menubar/TrayItem.h"
#include "Shared/Preferences.h"
#include "Support/PrivateSessionBus.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Support/X11/PanelProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMenu>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <list>
#include <map>

using namespace std::chrono_literals;

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// One busy loop per core at the lowest priority, for as long as it lives.
class BusyProcessor {
public:
    BusyProcessor()
    {
        for (int core = 0; core < QThread::idealThreadCount(); ++core)
            m_loops.emplace_back().start(QStringLiteral("nice"),
                                         {QStringLiteral("-n"), QStringLiteral("19"), QStringLiteral("sh"),
                                          QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    }

private:
    std::list<PanelProcess> m_loops;
};

// What the panel's watcher heard and holds, asked over the test's own connection.
class WatcherView : public QObject {
    Q_OBJECT
public:
    explicit WatcherView(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("busy-tray-watching")))
    {
        m_bus.connect(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                      QStringLiteral("StatusNotifierItemRegistered"), this, SLOT(registered(QString)));
    }
    ~WatcherView() override { QDBusConnection::disconnectFromBus(QStringLiteral("busy-tray-watching")); }

    bool watcherUp() { return m_bus.interface()->isServiceRegistered(kWatcher).value(); }
    // The watcher's items, each by the well-known name it stands for.
    QStringList items()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
        const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        QStringList names;
        for (const QString& item : reply.arguments().first().value<QDBusVariant>().variant().toStringList())
            names << named(item.section(QLatin1Char('/'), 0, 0));
        return names;
    }
    // How often each item registered, by well-known name.
    std::map<QString, int> registrations() const { return m_registrations; }
    void know(const QString& name) { m_uniqueNames.insert(m_bus.interface()->serviceOwner(name).value(), name); }

private slots:
    void registered(const QString& item) { ++m_registrations[named(item.section(QLatin1Char('/'), 0, 0))]; }

private:
    QString named(const QString& name) const { return m_uniqueNames.value(name, name); }

    QDBusConnection m_bus;
    QMap<QString, QString> m_uniqueNames;  // unique name → well-known name, for watchers that list the former
    std::map<QString, int> m_registrations;
};

struct BusyHost {
    const char* name;
    const char* program;
    const char* configFile;  // under the user's configuration folder, where the panel's default has no tray
    const char* config;
    friend void PrintTo(const BusyHost& c, std::ostream* out) { *out << c.name; }
};

// lxqt-panel's defaults stand where no user has them here: a panel of its tray alone.
constexpr const char* kLxqtTrayPanel = "[General]\n__userfile__=true\n"
                                       "[panel1]\nplugins=statusnotifier\nposition=Top\n"
                                       "[statusnotifier]\ntype=statusnotifier\n";

class BusyTrayHosts : public testing::TestWithParam<BusyHost> {
protected:
    ~BusyTrayHosts() override
    {
        for (const char* key : kSwitches)
            Preferences::shared().remove(QLatin1String(key));
    }
    static constexpr const char* kSwitches[] = {"showLiveActivityInMenuBar", "menubar.showAverageActivity",
                                                "menubar.showAlltimeActivity", "menubar.showCPU", "menubar.showMemory"};
};

// After 15 s each item is in the watcher's list once, registered once.
TEST_P(BusyTrayHosts, EveryItemStandsInTheTrayOnce)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ready()) << bus.diagnostics().toStdString();
    WatcherView watcher(bus.address());
    BusyProcessor busy;
    if (GetParam().configFile) {
        const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
                             + QLatin1String(GetParam().configFile);
        TestFiles::writeText(path, GetParam().config);
    }
    PanelProcess panel;
    panel.start(QLatin1String(GetParam().program), {});
    ASSERT_TRUE(panel.started()) << GetParam().program << " is not installed (scripts/setup)";
    ASSERT_TRUE(waitUntil([&] { return watcher.watcherUp(); }, 30s)) << "the panel's StatusNotifier watcher never came";

    for (const char* key : kSwitches)
        Preferences::shared().setValue(QLatin1String(key), true);
    QMenu menu;
    menu.addAction(QStringLiteral("Quit Vorn"));
    TrayItem main(TrayItemIdentity {QStringLiteral("vorn"), QStringLiteral("Vorn"), true});
    main.setContextMenu(&menu);
    main.show();
    MenubarMetricsStore store;
    MenubarMetricItemsController metrics(store, std::function<void()> {}, std::function<void()> {});
    SystemMenubarItemsController system;
    metrics.sync();
    system.sync();
    QList<TrayItem*> items = {&main, system.item()};
    for (const MenubarMetricsStore::Kind kind : MenubarMetricsStore::allKinds())
        items << metrics.item(kind);
    ASSERT_FALSE(items.contains(nullptr));
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(items.cbegin(), items.cend(), [](TrayItem* item) { return item->serviceName().has_value(); });
    }, 30s)) << "an item never went over the StatusNotifier bus";
    QStringList names;
    for (TrayItem* item : items) {
        names << *item->serviceName();
        watcher.know(names.last());
    }

    waitUntil([] { return false; }, 15s);
    QStringList listed = watcher.items();
    for (const QString& name : names) {
        EXPECT_EQ(listed.count(name), 1) << name.toStdString() << " in " << listed.join(' ').toStdString();
        EXPECT_EQ(watcher.registrations()[name], 1) << name.toStdString();
    }
    for (TrayItem* item : items)
        EXPECT_TRUE(item->isRegistered()) << item->identity().id.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Panels, BusyTrayHosts,
                         testing::Values(BusyHost {"XfcePanel", "xfce4-panel", nullptr, nullptr},
                                         BusyHost {"LxqtPanel", "lxqt-panel", "lxqt/panel.conf", kLxqtTrayPanel}),
                         [](const testing::TestParamInfo<BusyHost>& info) { return std::string(info.param.name); });

} // namespace

#include "BusyTrayHostsX11Test.moc"
