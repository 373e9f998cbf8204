// The Performance view model: what a save sends for each edit (or the message
// instead), loading against the development server, the reset with its undo,
// and the memory guard's texts from the server's figures.
#include "AppView/AppViewFixture.h"
#include "AppView/RequestLog.h"

#include "AppView/ViewModels/Performance/PerformanceScreenVM.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A 64-bit type, so that products such as 48 * GiB don't overflow a 32-bit int.
constexpr qint64 GiB = 1073741824;

// The settings are loaded in the constructor, so each test starts from a view model that has a
// stored state to compare edits with. A failed load isn't reported here; it shows in lastError.
class PerformanceVMTest : public ::testing::Test {
protected:
    PerformanceVMTest()
    {
        client.setApiKey(QStringLiteral("perf-key"));
        runTask(vm.load(client));
    }

    DevServer server{DevServer::Options{.apiKey = QStringLiteral("perf-key")}};
    // Must stay below server: members are built in the order of declaration, and the port is read
    // from the running server.
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    PerformanceScreenVM vm;
};

// A view model as after loading the development server's settings.
QJsonObject patchFor(PerformanceScreenVM& vm, const std::function<void(PerformanceWorking&)>& change, QString* message)
{
    // Applies the edit and validates it without contacting the server. The view model keeps the
    // edit, so a caller that tries several has to restore it in between.
    vm.edit(change);
    const PerformanceScreenVM::Outcome outcome = vm.validatedPatch();
    *message = outcome.message;
    // Encoding the patch shows exactly the keys a save would send. A refused edit and an edit
    // without effect both end as an empty object; the message is what tells them apart.
    return outcome.patch ? RecordCoder::encodeValue(*outcome.patch).toObject() : QJsonObject{};
}

}

TEST_F(PerformanceVMTest, EachEditSendsOnlyItsCanonicalValueOrItsMessage)
{
    ASSERT_FALSE(vm.lastError());
    ASSERT_FALSE(vm.hasPendingChanges());
    // An empty patch with an empty message means no change, and an empty patch with a message
    // means a refusal.
    struct Case {
        const char* name;
        std::function<void(PerformanceWorking&)> change;
        QJsonObject patch;
        const char* message;
    };
    // Texts are trimmed before they are read, so " 12 " is sent as the number 12, but "8.0" is
    // refused because a whole number is required. 59 and 60 sit on both sides of the idle limit.
    // "Custom\n" becomes "custom" and then fails for want of a ceiling, while "inf" fails although
    // it can be parsed as a number. A bad ceiling blocks the save even with the guard off. "Auto"
    // for the hot cache is sent as "0".
    const Case cases[] = {
        {"nothing", [](PerformanceWorking&) {}, {}, ""},
        {"padded max", [](PerformanceWorking& w) { w.maxConcurrentText = " 12 "; }, {{"max_concurrent_requests", 12}}, ""},
        {"fraction max", [](PerformanceWorking& w) { w.maxConcurrentText = "8.0"; }, {},
         "Max Concurrent Requests must be a positive integer."},
        {"zero batch", [](PerformanceWorking& w) { w.embeddingBatchSizeText = "0"; }, {},
         "Embedding Batch Size must be a positive integer."},
        {"idle 59", [](PerformanceWorking& w) { w.idleTimeoutText = "59"; }, {},
         "Idle Timeout must be ≥ 60 seconds (or empty/0 to disable)."},
        {"idle abc", [](PerformanceWorking& w) { w.idleTimeoutText = "abc"; }, {},
         "Idle Timeout must be ≥ 60 seconds (or empty/0 to disable)."},
        {"idle 60", [](PerformanceWorking& w) { w.idleTimeoutText = "60"; }, {{"idle_timeout_seconds", 60}}, ""},
        {"idle 0 while off", [](PerformanceWorking& w) { w.idleTimeoutText = "0"; }, {}, ""},
        {"blocks -1", [](PerformanceWorking& w) { w.initialCacheBlocksText = "-1"; }, {},
         "Initial Cache Blocks must be a positive integer (or empty)."},
        {"blocks emptied", [](PerformanceWorking& w) { w.initialCacheBlocksText = ""; }, {}, ""},
        {"tier Custom with line break and no ceiling",
         [](PerformanceWorking& w) { w.memoryGuardTier = "Custom\n"; }, {}, "Custom Ceiling must be greater than 0 GB."},
        {"custom tier 24 GB", [](PerformanceWorking& w) { w.memoryGuardTier = "custom"; w.memoryGuardCustomCeilingText = "24"; },
         {{"memory_guard_tier", "custom"}, {"memory_guard_custom_ceiling_gb", 24}}, ""},
        {"infinite ceiling", [](PerformanceWorking& w) { w.memoryGuardTier = "custom"; w.memoryGuardCustomCeilingText = "inf"; },
         {}, "Custom Ceiling must be greater than 0 GB."},
        {"word ceiling with the guard off",
         [](PerformanceWorking& w) { w.prefillMemoryGuard = false; w.memoryGuardCustomCeilingText = "abc"; }, {},
         "Custom Ceiling must be greater than 0 GB."},
        {"hot cache auto", [](PerformanceWorking& w) { w.hotCacheMaxSize = "Auto"; }, {{"hot_cache_max_size", "0"}}, ""},
        {"hot cache 8GB", [](PerformanceWorking& w) { w.hotCacheMaxSize = "8GB"; }, {{"hot_cache_max_size", "8GB"}}, ""},
        {"padded ssd size", [](PerformanceWorking& w) { w.ssdCacheMaxSize = " 30GB "; }, {{"ssd_cache_max_size", "30GB"}}, ""},
        {"priorities", [](PerformanceWorking& w) { w.prefillPriority = "speed"; w.concurrentPriority = "decode"; },
         {{"prefill_priority", "speed"}, {"concurrent_priority", "decode"}}, ""},
    };
    // A copy of the loaded values, taken before any edit.
    const PerformanceWorking loaded = vm.working();
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Puts the whole working state back, so that no case sees the edits of the one before it.
        vm.edit([&](PerformanceWorking& w) { w = loaded; });
        QString message;
        EXPECT_EQ(patchFor(vm, entry.change, &message), entry.patch);
        // The messages contain "≥", so the narrow strings have to be read as UTF-8.
        EXPECT_EQ(message, QString::fromUtf8(entry.message));
    }
}

TEST_F(PerformanceVMTest, MaxConcurrentTwelveSendsExactlyThatAndStaysSaved)
{
    vm.edit([](PerformanceWorking& w) { w.maxConcurrentText = QStringLiteral("12"); });
    EXPECT_TRUE(vm.hasPendingChanges());
    server.clearRequests();
    runTask(vm.save(client));
    EXPECT_EQ(settingsPatches(server), (QList<QJsonObject>{{{"max_concurrent_requests", 12}}}));
    // The accepted value becomes the new state to compare with, so the same text no longer counts
    // as an edit.
    EXPECT_FALSE(vm.hasPendingChanges());
    // A second view model has nothing remembered from the first, so the 12 it shows must have come
    // from the server.
    PerformanceScreenVM fresh;
    runTask(fresh.load(client));
    EXPECT_EQ(fresh.working().maxConcurrentText, QStringLiteral("12"));
}

TEST(PerformanceVMUnloadedTest, NothingIsSentBeforeASuccessfulLoad)
{
    // A failed first load must not offer to turn the hot cache off.
    VORNClient client(QStringLiteral("127.0.0.1"), 1);
    PerformanceScreenVM vm;
    // With the server unreachable on this port, the view model keeps the values it was constructed
    // with.
    runTask(vm.load(client));
    EXPECT_TRUE(vm.lastError());
    EXPECT_EQ(vm.working().maxConcurrentText, QStringLiteral("8"));
    // The built-in values must not count as edits: saving them would overwrite settings that were
    // not read.
    EXPECT_FALSE(vm.hasPendingChanges());
    runTask(vm.save(client));
    // Saving without loaded settings has to finish and must not leave the view model marked as
    // busy.
    EXPECT_FALSE(vm.isSaving());
}

TEST_F(PerformanceVMTest, ResetFillsDefaultsKeepsTheSsdFolderAndUndoRestores)
{
    // One edit the reset should overwrite and one it should leave alone.
    vm.edit([](PerformanceWorking& w) {
        w.maxConcurrentText = QStringLiteral("3");
        w.ssdCacheDir = QStringLiteral("/mnt/fast/cache");
    });
    server.clearRequests();
    runTask(vm.resetDefaults(client));
    EXPECT_TRUE(vm.showResetNotice());
    // The default replaces the edited 3, while the folder keeps its edited path, since the reset
    // leaves that field out.
    EXPECT_EQ(vm.working().maxConcurrentText, QStringLiteral("8"));
    EXPECT_EQ(vm.working().ssdCacheDir, QStringLiteral("/mnt/fast/cache"));
    EXPECT_TRUE(settingsPatches(server).isEmpty());
    vm.undoReset();
    // Undo goes back to the unsaved 3, not to the value last loaded.
    EXPECT_EQ(vm.working().maxConcurrentText, QStringLiteral("3"));
    EXPECT_FALSE(vm.showResetNotice());
}

TEST(PerformanceMemoryGuardTest, BreakdownWarningAndCommandFromTheServersFigures)
{
    // The figures add up as the text states them: 8 free + 2 inactive + 1 from other apps − 3
    // reserve = 8 GB.
    GlobalSettingsMemoryGuardTierPreview reserve;
    reserve.freeBytes = 8 * GiB;
    reserve.inactiveBytes = 2 * GiB;
    reserve.otherAppsBytes = GiB;
    reserve.reserveBytes = 3 * GiB;
    reserve.ceilingBytes = 8 * GiB;
    GlobalSettingsMemoryGuardTierPreview kernel = reserve;
    // Same figures, different binding: this field alone changes the wording to an effective
    // ceiling set by the graphics memory limit.
    kernel.binding = QStringLiteral("metal_cap");
    // For the custom tier the smallest figure wins. With 48 static and a cap of 40, a wish of 64
    // gives 40 and names the limit, while 32 stays 32. Without a cap, 64 is cut to 48 and no limit
    // is named.
    GlobalSettingsMemoryGuardTierPreview custom;
    custom.staticBytes = 48 * GiB;
    custom.metalCapBytes = 40 * GiB;
    GlobalSettingsMemoryGuardTierPreview noCap;
    noCap.staticBytes = 48 * GiB;

    struct Case {
        const char* name;
        QString tier;
        QString ceiling;
        GlobalSettingsMemoryGuardTierPreview preview;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"reserve tier", "balanced", "", reserve,
         QStringLiteral("Free 8.0 GB + inactive 2.0 GB + other apps' compressible 1.0 GB − reserve 3.0 GB → ceiling 8.0 GB")},
        {"kernel bound", "balanced", "", kernel,
         QStringLiteral("Free 8.0 GB + inactive 2.0 GB + other apps' compressible 1.0 GB − reserve 3.0 GB → effective "
                        "ceiling 8.0 GB (graphics memory limit)")},
        {"custom cut by the cap", "custom", "64", custom,
         QStringLiteral("Custom ceiling 64.0 GB → effective ceiling 40.0 GB (graphics memory limit)")},
        {"custom under the cap", "custom", "32", custom, QStringLiteral("Custom ceiling 32.0 GB → effective ceiling 32.0 GB")},
        {"custom without cap", "custom", "64", noCap, QStringLiteral("Custom ceiling 64.0 GB → effective ceiling 48.0 GB")},
        {"custom with a word", "custom", "abc", custom, std::nullopt},
        {"tier without entry", "safe", "", reserve, std::nullopt},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The preview map gets a single entry. For "safe" it is stored under "balanced", so the
        // lookup misses and no text may be made from another tier's figures.
        GlobalSettingsSystemInfo info;
        info.memoryGuardPreview = QMap<QString, GlobalSettingsMemoryGuardTierPreview>{
            {entry.tier == QLatin1String("safe") ? QStringLiteral("balanced") : entry.tier, entry.preview}};
        EXPECT_EQ(PerformanceScreenVM::breakdownOf(entry.tier, entry.ceiling, true, info), entry.expected);
        // With the guard off there is no breakdown, whatever the figures say.
        EXPECT_EQ(PerformanceScreenVM::breakdownOf(entry.tier, entry.ceiling, false, info), std::nullopt);
    }

    GlobalSettingsSystemInfo info;
    // Without figures from the server there is nothing to compare, so there is no warning.
    EXPECT_EQ(PerformanceScreenVM::wiredLimitWarningOf(true, info, true), std::nullopt);
    info.vornWiredLimitRequestBytes = 40 * GiB;
    info.iogpuWiredLimitBytes = 32 * GiB;
    // A limit of 32 GB is below the 40 GB requested, and the text names the limit, not the
    // request.
    EXPECT_EQ(PerformanceScreenVM::wiredLimitWarningOf(true, info, true),
              QStringLiteral("The graphics memory limit caps Vorn at 32.0 GB. Raise it with this kernel parameter:"));
    EXPECT_EQ(PerformanceScreenVM::wiredLimitWarningOf(false, info, true), std::nullopt);
    // No TTM graphics driver: no such limit, no advice.
    EXPECT_EQ(PerformanceScreenVM::wiredLimitWarningOf(true, info, false), std::nullopt);
    // A limit equal to the request is enough; the warning needs a limit strictly below it.
    info.iogpuWiredLimitBytes = 40 * GiB;
    EXPECT_EQ(PerformanceScreenVM::wiredLimitWarningOf(true, info, true), std::nullopt);
}

TEST(PerformanceScreenVM, TheGraphicsMemoryParameterRaisesTheKernelPageLimitToTheRequestRoundedUpToWholeMegabytes)
{
    const qint64 MiB = 1024 * 1024;
    // The request is rounded up to whole megabytes before it is turned into pages. One byte gives
    // 1 MiB / 4096 = 256 pages, and one byte more than a megabyte gives 512. 48 GiB is 12582912
    // pages of 4096 bytes but 3145728 of 16384, so the page size has to be passed in and can't be
    // assumed.
    const struct {
        const char* name;
        std::optional<qint64> request;
        qint64 pageBytes;
        const char* command;
    } cases[] = {
        {"no figures", std::nullopt, 4096, ""},
        {"no request", 0, 4096, ""},
        {"one byte is one megabyte", 1, 4096, "ttm.pages_limit=256"},
        {"a byte over a megabyte", MiB + 1, 4096, "ttm.pages_limit=512"},
        {"48 GiB", 48 * GiB, 4096, "ttm.pages_limit=12582912"},
        {"16 KiB pages", 48 * GiB, 16384, "ttm.pages_limit=3145728"},
        {"64 KiB pages round up", 1, 65536, "ttm.pages_limit=16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<GlobalSettingsSystemInfo> info;
        // Without a request the system information itself is absent, which is a different path
        // from information holding a request of 0. Both give an empty command.
        if (c.request) {
            info.emplace();
            info->vornWiredLimitRequestBytes = c.request;
        }
        EXPECT_EQ(PerformanceScreenVM::wiredLimitCommandOf(info, c.pageBytes), QString::fromLatin1(c.command));
    }
}

// Not every distribution boots through Debian's GRUB: the advice names the step
// of each common boot loader, and the general one for the rest.
TEST(PerformanceScreenVM, TheGraphicsMemoryAdviceNamesTheStepOfEachCommonBootLoader)
{
    // One fixed text serves every system, so each step is looked for in the same string.
    const QString howTo = PerformanceScreenVM::wiredLimitHowTo();
    const struct {
        const char* bootLoader;
        const char* step;
    } steps[] = {
        {"any", "regenerate your boot loader's configuration"},
        {"GRUB on Debian and Ubuntu", "sudo update-grub"},
        {"GRUB 2 on Fedora and openSUSE", "grub2-mkconfig -o /boot/grub2/grub.cfg"},
        {"grubby", "grubby --update-kernel=ALL"},
        {"systemd-boot", "/etc/kernel/cmdline"},
        {"systemd-boot entries", "/boot/loader/entries"},
    };
    for (const auto& entry : steps) {
        SCOPED_TRACE(entry.bootLoader);
        // Matches a part of the text, so the wording around a command may change but the command
        // itself may not.
        EXPECT_TRUE(howTo.contains(QLatin1String(entry.step))) << howTo.toStdString();
    }
}

TEST(PerformanceCeilingTextTest, ServerCeilingsShowRoundedToTwoPlaces)
{
    // At most two decimals, without trailing zeros: 24 has no point, 24.5 isn't padded to 24.50,
    // and 12.3456 rounds up to 12.35.
    EXPECT_EQ(PerformanceScreenVM::trimDouble(24), QStringLiteral("24"));
    EXPECT_EQ(PerformanceScreenVM::trimDouble(12.3456), QStringLiteral("12.35"));
    EXPECT_EQ(PerformanceScreenVM::trimDouble(24.5), QStringLiteral("24.5"));
    // Blanks, line breaks and capitals are removed before the name is compared; a name that is not
    // a known tier falls back to "balanced".
    EXPECT_EQ(PerformanceScreenVM::canonicalMemoryGuardTier(QStringLiteral(" Custom\n")), QStringLiteral("custom"));
    EXPECT_EQ(PerformanceScreenVM::canonicalMemoryGuardTier(QStringLiteral("turbo")), QStringLiteral("balanced"));
}
