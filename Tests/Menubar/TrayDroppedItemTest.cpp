// A watcher that drops an item right after it registered, while the item
// still owns its name (as GNOME's indicator extension may on a busy machine),
// in this process, on a private session bus (its own executable: the session
// bus is chosen once per process).
#include "TrayBus.h"

#include "Menubar/MenubarTrayProbe.h"
#include "Menubar/TrayItem.h"
#include "Support/RunTask.h"

#include <QMenu>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct DropCase {
    const char* name;
    TrayBus::DropName dropName;
    friend void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }
};

class DroppedTrayItem : public testing::TestWithParam<DropCase> {};

// The item counts as not registered from the drop until the watcher takes it
// again, so the probe then reports it hidden; it registers again by itself,
// once, and is then in the watcher's list once, and stays.
TEST_P(DroppedTrayItem, RegistersAgainAndCountsAsHiddenMeanwhile)
{
    TrayBus bus(TrayBus::Host::dropping, GetParam().dropName);
    ASSERT_TRUE(bus.ready());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    QMenu menu;
    menu.addAction(QStringLiteral("Quit Vorn"));
    TrayItem item(TrayItemIdentity {QStringLiteral("vorn"), QStringLiteral("Vorn"), true});
    item.setContextMenu(&menu);
    // What the probe says at each change of the item's registration, in order.
    QStringList probes;
    QObject::connect(&item, &TrayItem::registrationChanged, [&] {
        probes << runTask(MenubarTrayProbe::probe(QPointer<TrayItem>(&item))).description;
    });
    item.show();

    ASSERT_TRUE(waitUntil([&] { return bus.drops() == 1 && bus.itemServices().size() == 1; }, 20s))
        << "drops " << bus.drops() << ", items " << bus.itemServices().size() << "\n"
        << probes.join('\n').toStdString();
    EXPECT_EQ(bus.itemServices(), QStringList {*item.serviceName()});
    EXPECT_TRUE(waitUntil([&] { return item.isRegistered(); }, 10s));
    // From the first registration on (before it the item is being made).
    const QString shown = QStringLiteral("hidden=false sni_host=true registered=true visible=true");
    const QStringList fromFirst = probes.mid(probes.indexOf(shown));
    EXPECT_EQ(fromFirst, (QStringList {shown, "hidden=true sni_host=true registered=false visible=true", shown}))
        << probes.join('\n').toStdString();

    // A host that keeps the item is not asked again.
    waitUntil([] { return false; }, 3s);
    EXPECT_EQ(bus.registrations(), 2);
    EXPECT_EQ(bus.itemServices().size(), 1);
    EXPECT_TRUE(item.isRegistered());
}

INSTANTIATE_TEST_SUITE_P(
    WatcherNames, DroppedTrayItem,
    testing::Values(DropCase {"ByTheRegisteredName", TrayBus::DropName::asRegistered},
                    DropCase {"ByNameAndPath", TrayBus::DropName::nameAndPath},
                    DropCase {"ByUniqueNameAndPath", TrayBus::DropName::uniqueNameAndPath}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

} // namespace
