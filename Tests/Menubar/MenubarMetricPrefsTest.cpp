/*
 * Checks that the tray's preference readers are both current and cheap: a change made through
 * Preferences shows at the next read, while between changes the readers answer from values they
 * already hold. The tests write keys through the shared Preferences object, or past it through
 * QSettings, and compare what the readers return. Because that object outlives a single test, the
 * fixture clears the keys before and after each one.
 */
#include "Menubar/MenubarMetricPrefs.h"

#include "Shared/Preferences.h"
#include "Support/TempHome.h"

#include <QSettings>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>


namespace {

// What the tray reads, written out so rows can compare it whole.
QString readings()
{
    const EnabledMetrics metrics = MenubarMetricPrefs::enabledMetrics();
    const EnabledSystemItems system = MenubarMetricPrefs::enabledSystemItems();
    // The switches are formatted as 0 or 1 and the interval in its shortest form, so 0.5 prints as
    // "0.5" and one second as "1". The expected strings in the rows depend on this.
    return QStringLiteral("every %1 s; %2; live %3 average %4 alltime %5; cpu %6 gpu %7 memory %8")
        .arg(MenubarMetricPrefs::refreshInterval())
        .arg(MenubarMetricPrefs::modelLibraryScope() == MenuBarModelScope::favorites ? "favorites" : "all")
        .arg(metrics.live)
        .arg(metrics.average)
        .arg(metrics.alltime)
        .arg(system.cpu)
        .arg(system.gpu)
        .arg(system.memory);
}

// Must name every key that a test here writes, since clear() removes only these. A key left out
// would keep its value for the next test.
const char* const kKeys[] = {"menubar.refreshInterval", "menubar.modelLibraryScope", "showLiveActivityInMenuBar",
                             "menubar.showAverageActivity", "menubar.showAlltimeActivity", "menubar.showCPU",
                             "menubar.showGPU", "menubar.showMemory"};

class MetricPrefs : public ::testing::Test {
protected:
    // The body runs after the member home is constructed, and the destructor body before it is
    // destroyed, so both clearings happen while the temporary home exists. They go through
    // Preferences, so the readers notice the removal as they do any other change.
    MetricPrefs() { clear(); }
    ~MetricPrefs() override { clear(); }
    static void clear()
    {
        for (const char* key : kKeys)
            Preferences::shared().remove(QLatin1String(key));
    }

    TempHome home;
};

struct Write {
    const char* key;
    QVariant value;  // invalid: the key is removed
    const char* reads;
};

// Each write shows at the very next read, after a read that came before it.
TEST_F(MetricPrefs, AChangeShowsAtTheNextRead)
{
    // The rows build on each other: each expected string holds the effect of all writes before it,
    // so a row cannot be moved or dropped alone. An interval of 1.5 reads as 1, the same as with
    // no key at all, while 2 and 0.5 are returned as written. The last three rows remove keys and
    // show each default coming back.
    const Write writes[] = {
        {"menubar.refreshInterval", 2, "every 2 s; all; live 0 average 0 alltime 0; cpu 0 gpu 0 memory 0"},
        {"menubar.refreshInterval", 1.5, "every 1 s; all; live 0 average 0 alltime 0; cpu 0 gpu 0 memory 0"},
        {"menubar.refreshInterval", 0.5, "every 0.5 s; all; live 0 average 0 alltime 0; cpu 0 gpu 0 memory 0"},
        {"menubar.modelLibraryScope", "favorites", "every 0.5 s; favorites; live 0 average 0 alltime 0; cpu 0 gpu 0 memory 0"},
        {"showLiveActivityInMenuBar", true, "every 0.5 s; favorites; live 1 average 0 alltime 0; cpu 0 gpu 0 memory 0"},
        {"menubar.showAverageActivity", true, "every 0.5 s; favorites; live 1 average 1 alltime 0; cpu 0 gpu 0 memory 0"},
        {"menubar.showAlltimeActivity", true, "every 0.5 s; favorites; live 1 average 1 alltime 1; cpu 0 gpu 0 memory 0"},
        {"menubar.showCPU", true, "every 0.5 s; favorites; live 1 average 1 alltime 1; cpu 1 gpu 0 memory 0"},
        {"menubar.showGPU", true, "every 0.5 s; favorites; live 1 average 1 alltime 1; cpu 1 gpu 1 memory 0"},
        {"menubar.showMemory", true, "every 0.5 s; favorites; live 1 average 1 alltime 1; cpu 1 gpu 1 memory 1"},
        {"showLiveActivityInMenuBar", false, "every 0.5 s; favorites; live 0 average 1 alltime 1; cpu 1 gpu 1 memory 1"},
        {"menubar.showCPU", QVariant(), "every 0.5 s; favorites; live 0 average 1 alltime 1; cpu 0 gpu 1 memory 1"},
        {"menubar.refreshInterval", QVariant(), "every 1 s; favorites; live 0 average 1 alltime 1; cpu 0 gpu 1 memory 1"},
        {"menubar.modelLibraryScope", QVariant(), "every 1 s; all; live 0 average 1 alltime 1; cpu 0 gpu 1 memory 1"},
    };
    // Checks the defaults and also makes the readers take their values before the first write, so
    // that even the first row tests a change and not a first read.
    EXPECT_EQ(readings(), QStringLiteral("every 1 s; all; live 0 average 0 alltime 0; cpu 0 gpu 0 memory 0"));
    for (const Write& write : writes) {
        if (write.value.isValid())
            Preferences::shared().setValue(QLatin1String(write.key), write.value);
        else
            Preferences::shared().remove(QLatin1String(write.key));
        EXPECT_EQ(readings(), QLatin1String(write.reads)) << write.key << " = " << qPrintable(write.value.toString());
    }
}

// A reader connected to the change signal before the tray's own readers sees
// the new value too: what was read before is never handed out after a change.
TEST_F(MetricPrefs, AReaderOfTheChangeSignalSeesTheNewValue)
{
    // Reading first gives the readers an old value that they could wrongly hand out inside the
    // signal.
    EXPECT_FALSE(MenubarMetricPrefs::enabledSystemItems().cpu);
    QObject receiver;
    // Stays empty if the signal never arrives, so the final comparison with true fails both for a
    // missing signal and for a stale false.
    std::optional<bool> seen;
    // With receiver as context the connection ends when the test body does. The fixture's
    // destructor then changes preferences again, and without that the lambda would write to a
    // variable that no longer exists.
    QObject::connect(&Preferences::shared(), &Preferences::changed, &receiver,
                     [&] { seen = MenubarMetricPrefs::enabledSystemItems().cpu; });
    Preferences::shared().setValue(QStringLiteral("menubar.showCPU"), true);
    EXPECT_EQ(seen, true);
}

// Between two changes the readers touch no settings: a value put into the
// settings file behind the application's back shows only with the next change.
TEST_F(MetricPrefs, ReadNoSettingsBetweenChanges)
{
    EXPECT_EQ(MenubarMetricPrefs::refreshInterval(), 1);
    // A separate QSettings object writes the value without the changed signal, so the next read
    // still gives 1.
    QSettings().setValue(QStringLiteral("menubar.refreshInterval"), 3);
    EXPECT_EQ(MenubarMetricPrefs::refreshInterval(), 1);
    EXPECT_FALSE(MenubarMetricPrefs::enabledMetrics().live);
    // A change to one key refreshes the others too: writing the live switch makes the interval of
    // 3, stored earlier, visible.
    Preferences::shared().setValue(QStringLiteral("showLiveActivityInMenuBar"), true);
    EXPECT_EQ(MenubarMetricPrefs::refreshInterval(), 3);
    EXPECT_TRUE(MenubarMetricPrefs::enabledMetrics().live);
}

} // namespace
