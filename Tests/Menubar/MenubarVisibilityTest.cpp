/*
 * Checks how the tray's log is kept, how a hidden icon is detected and handled, and which advice
 * each desktop gets. The log tests write through MenubarLog and compare the resulting file. The
 * watcher tests put lambdas in place of the probe, the recreation and the alert, then read the log
 * as the record of what happened in which order. Each case has its own TempHome, because the exact
 * comparisons would otherwise take in lines left by the case before.
 */
#include "Menubar/MenubarIconRecovery.h"
#include "Menubar/MenubarLog.h"
#include "Menubar/MenubarVisibilityWatcher.h"

#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The log's messages without their timestamps.
QStringList logMessages()
{
    QStringList messages;
    const QString text = QString::fromUtf8(TestFiles::readText(MenubarLog::path()));
    // Static, so the pattern is compiled once and not at each call.
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
        // The date, a space, the time and a space are 10 + 1 + 8 + 1 = 20 characters. A line
        // without a stamp fails the check above but is still cut and returned.
        messages << line.mid(20);
    }
    return messages;
}

// Fills the log to exactly the limit or one byte past it, writes one more line and looks at what
// is left. The size before the write decides, so the first case may end above the limit.
TEST(MenubarLog, CutToWholeLinesOfItsTailPastTheLimit)
{
    struct Case {
        const char* name;
        qint64 size;
        bool cut;
    } cases[] = {{"at the limit", MenubarLog::trimAbove, false}, {"one byte over", MenubarLog::trimAbove + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        // Lines of 100 bytes, numbered, padded to the exact size.
        QByteArray text;
        // Whole lines are added while they fit, and the rest is filled with x and no newline: a
        // size of 250 would give two lines and 50 x. The numbers make every line different, so a
        // piece of the result can be placed in the old text.
        for (int i = 0; text.size() + 100 <= c.size; ++i)
            text += QByteArray::number(i).rightJustified(99, '.') + '\n';
        text += QByteArray(c.size - text.size(), 'x');
        TestFiles::writeText(MenubarLog::path(), text);
        MenubarLog::write(QStringLiteral("next"));
        const QByteArray after = TestFiles::readText(MenubarLog::path());
        if (!c.cut) {
            // Nothing was removed, and the new line is 20 bytes of stamp, 4 of "next" and a
            // newline.
            EXPECT_EQ(after.size(), c.size + 25);
            continue;
        }
        EXPECT_LE(after.size(), MenubarLog::keepBytes + 25);
        // Starting at a whole line costs at most part of one 100-byte line, so 200 bytes leave
        // some slack while a cut far too deep still fails.
        EXPECT_GT(after.size(), MenubarLog::keepBytes - 200);
        // It starts at a whole line of the old file and ends with the new one.
        EXPECT_TRUE(text.contains("\n" + after.left(100)));
        EXPECT_TRUE(after.endsWith(" next\n"));
    }
}

TEST(MenubarLog, OpeningAMissingLogCreatesItWithOneLine)
{
    TempHome home;
    QUrl opened;
    // The callback catches the URL, so no viewer is started.
    MenubarLog::open([&](const QUrl& url) { opened = url; });
    EXPECT_EQ(opened, QUrl::fromLocalFile(MenubarLog::path()));
    EXPECT_TRUE(MenubarLog::path().endsWith(QLatin1String("/Vorn/logs/menubar.log")));
    EXPECT_EQ(logMessages(), QStringList({"log opened before any probe ran"}));
    // The log exists by now, so opening it again must not add the line a second time.
    MenubarLog::open({});
    EXPECT_EQ(logMessages().size(), 1);
}

TEST(MenubarVisibilityWatcher, RecreatesOnceAndAlertsOnceWhenTheIconStaysHidden)
{
    struct Case {
        const char* name;
        // The probe's answers in turn; their number is also how many probes the case expects.
        QList<bool> hiddenProbes;
        int recreates;
        int alerts;
        QStringList log;
    } cases[] = {
        {"visible", {false}, 0, 0, {"visibility probe: shown"}},
        {"hidden, then shown after recreating",
         {true, false},
         1,
         0,
         {"visibility probe: hidden", "visibility probe: recreated tray icon, re-probing in 1s",
          "visibility probe: after recreate: shown"}},
        {"hidden for good",
         {true, true},
         1,
         1,
         {"visibility probe: hidden", "visibility probe: recreated tray icon, re-probing in 1s",
          "visibility probe: after recreate: hidden", "hidden alert shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        // Declared before the watcher, so they outlive the lambdas in it that refer to them.
        int probes = 0, recreates = 0, alerts = 0;
        MenubarVisibilityWatcher watcher(
            [&]() -> QCoro::Task<MenubarVisibilityWatcher::Probe> {
                // Past the end of the list the answer is hidden, so a surplus probe is counted and
                // does not read out of range.
                const bool hidden = c.hiddenProbes.value(probes++, true);
                co_return MenubarVisibilityWatcher::Probe{hidden,
                                                          hidden ? QStringLiteral("hidden") : QStringLiteral("shown")};
            },
            [&] { ++recreates; }, [&] { ++alerts; });
        // Both delays are 10 ms to keep the test quick, though the expected log line still says
        // 1s.
        watcher.setRecheckDelay(10ms);
        watcher.scheduleInitialCheck(10ms);
        // Recreations, alerts and log lines are compared without another wait, so they must be
        // complete once the last probe has been made.
        ASSERT_TRUE(waitUntil([&] { return probes == c.hiddenProbes.size(); }));
        watcher.checkOnce();  // runs once per watcher
        EXPECT_EQ(probes, c.hiddenProbes.size());
        EXPECT_EQ(recreates, c.recreates);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(logMessages(), c.log);
        EXPECT_TRUE(watcher.didCheckOnce());
    }
}

// A tray that has yet to come up (a panel that registers after the
// applications it starts) is waited for, up to a limit, before the probe.
TEST(MenubarVisibilityWatcher, WaitsForAPendingTrayBeforeItProbes)
{
    struct Case {
        const char* name;
        bool trayComes;
        QStringList log;
    } cases[] = {
        {"the tray comes",
         true,
         {"visibility probe: no tray host yet, waiting up to 10s", "visibility probe: a tray host appeared",
          "visibility probe: shown"}},
        {"no tray comes",
         false,
         {"visibility probe: no tray host yet, waiting up to 0s", "visibility probe: no tray host came",
          "visibility probe: hidden", "visibility probe: recreated tray icon, re-probing in 1s",
          "visibility probe: after recreate: hidden", "hidden alert shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        bool pending = true;
        int probes = 0, alerts = 0;
        // One flag drives both sides: while it is set the tray counts as pending and the probe
        // answers hidden.
        MenubarVisibilityWatcher watcher(
            [&]() -> QCoro::Task<MenubarVisibilityWatcher::Probe> {
                ++probes;
                co_return MenubarVisibilityWatcher::Probe{pending, pending ? QStringLiteral("hidden")
                                                                           : QStringLiteral("shown")};
            },
            [] {}, [&] { ++alerts; });
        watcher.setRecheckDelay(10ms);
        // The log gives the limit in whole seconds, which is why 300 ms appears as 0s in the
        // expected text.
        watcher.setTrayPending([&] { return pending; }, c.trayComes ? 10s : 300ms);
        watcher.checkOnce();
        EXPECT_EQ(probes, 0);  // nothing probed while the tray is on its way
        watcher.trayMayHaveAppeared();  // something changed, but the tray is still pending
        EXPECT_EQ(probes, 0);
        if (c.trayComes) {
            pending = false;
            watcher.trayMayHaveAppeared();
        }
        // The 5 s here are shorter than the 10 s limit of the first case, so that case passes only
        // if the tray's arrival ends the wait early.
        ASSERT_TRUE(waitUntil([&] { return logMessages().size() == c.log.size(); }, 5s)) << logMessages().join('\n').toStdString();
        // Gives a surplus probe or alert 100 ms to show itself before the exact comparison.
        waitUntil([] { return false; }, 100ms);
        EXPECT_EQ(logMessages(), c.log);
        EXPECT_EQ(alerts, c.trayComes ? 0 : 1);
    }
}

TEST(MenubarIconRecovery, GuidanceForTheRunningDesktop)
{
    // A desktop name can be a list split by colons. "Budgie:GNOME" has to get Budgie's advice
    // although GNOME is in it too, while "ubuntu:GNOME" gets GNOME's. A name such as sway, which
    // has no entry of its own, falls back to the general advice.
    const std::pair<const char*, const char*> cases[] = {
        {"KDE", "System Tray widget"},          {"ubuntu:GNOME", "AppIndicator"},
        {"GNOME-Classic:GNOME", "AppIndicator"}, {"XFCE", "Status Tray"},
        {"X-Cinnamon", "Xapp Status"},          {"MATE", "Notification Area"},
        {"LXQt", "Status Notifier"},            {"Budgie:GNOME", "Budgie Desktop Settings"},
        {"", "StatusNotifier host"},            {"sway", "StatusNotifier host"},
    };
    for (const auto& [desktop, words] : cases)
        EXPECT_TRUE(MenubarIconRecovery::guidance(QLatin1String(desktop)).contains(QLatin1String(words))) << desktop;
    EXPECT_TRUE(MenubarIconRecovery::hiddenText(QStringLiteral("KDE")).contains(QLatin1String("System Tray widget")));
    // On GNOME the flag alone decides whether the restore text speaks of the extension.
    EXPECT_FALSE(MenubarIconRecovery::restoreText(QStringLiteral("GNOME"), false).contains(QLatin1String("extension")));
    EXPECT_TRUE(MenubarIconRecovery::restoreText(QStringLiteral("GNOME"), true).contains(QLatin1String("extension")));
}

} // namespace
