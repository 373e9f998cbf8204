// The Server screen's model against the development server: loading and its
// numbering, reset to defaults, the pending-change test, and Apply's decision
// table with the real supervisor.
#include "AppView/ServerTestRig.h"
#include "Support/DevServer.h"
#include "Support/WriteFaults.h"

#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/VORNClient.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace std::chrono_literals;
using S = ServerScreenVM::Settings;
using Kind = ServerTestRig::Kind;

namespace {

// A view model loaded from a development server that runs on its own.
struct Loaded {
    // Members are built in the order they are declared, server, services, vm, because the
    // services' configuration asks the server for its base path and port. Reordering the fields
    // would read a server that does not exist yet. The constructor returns only after the first
    // load has run, so tests start with baselines in place.
    explicit Loaded(DevServer::Options options = {})
        : server(std::move(options))
        , services(ServerTestRig::configFor(server.basePath(), server.port()), nullptr)
    {
        vm.applyConfig(services.config());
        runTask(vm.load(services.client()));
    }
    DevServer server;
    AppServices services;
    ServerScreenVM vm;
};

}

// The stored values are picked so that a plain copy would fail: "WARN" has to come out as
// "warning", the integer 1 as "1.0", and the directory list without its blank entry and without
// the blanks around "/srv/models".
TEST(ServerScreenVM, LoadMapsTheServerSettingsOntoTheFields)
{
    Loaded l({.settings = QJsonObject{
                  {"server", QJsonObject{{"host", "localhost"}, {"log_level", "WARN"}, {"server_aliases", QJsonArray{"a", "b"}},
                                         {"sse_keepalive_mode", "off"}, {"auto_start_on_launch", false}}},
                  {"sampling", QJsonObject{{"temperature", 1}, {"top_p", 0.95}, {"top_k", 0}, {"repetition_penalty", 1.05},
                                           {"max_context_window", 8192}, {"max_tokens", 512}}},
                  {"model", QJsonObject{{"model_dirs", QJsonArray{"  /srv/models  ", " ", "/more"}}}},
                  {"huggingface", QJsonObject{{"hf_cache_enabled", false}}},
              }});
    const S& s = l.vm.settings();
    EXPECT_EQ(s.host, "localhost");
    EXPECT_EQ(s.portText, QString::number(l.server.port()));
    EXPECT_EQ(s.logLevel, "warning");
    EXPECT_FALSE(s.autoStartOnLaunch);
    EXPECT_EQ(s.sseKeepaliveMode, "off");
    EXPECT_EQ(s.serverAliasesText, "a, b");
    // The JSON holds the integer 1, yet the temperature field shows a decimal, while top_k 0 stays
    // "0". A top k of zero is a real value and must not turn into an empty field.
    EXPECT_EQ(s.samplingTemperatureText, "1.0");
    EXPECT_EQ(s.samplingTopPText, "0.95");
    EXPECT_EQ(s.samplingTopKText, "0");
    EXPECT_EQ(s.samplingRepetitionPenaltyText, "1.05");
    EXPECT_EQ(s.samplingContextText, "8192");
    EXPECT_EQ(s.modelDirTexts, (QStringList{"/srv/models", "/more"}));
    EXPECT_FALSE(s.hfCacheEnabled);
    EXPECT_EQ(s.basePathText, l.server.basePath()) << "the base path follows the configuration only";
    // The bind address keeps the name as configured, while the effective host is the numeric
    // loopback address.
    EXPECT_EQ(l.vm.appliedBindAddress(), "localhost");
    EXPECT_EQ(l.vm.effectiveHost(), "127.0.0.1");
    EXPECT_FALSE(l.vm.lastError());
    EXPECT_TRUE(l.vm.hasLoaded());
}

TEST(ServerScreenVM, PendingChangesCompareTrimmedTextsWithTheBaselines)
{
    Loaded l;
    AppConfig config = l.services.config();
    // The configuration takes over the directories the screen loaded, so that the two agree before
    // any edit. The check below proves this neutral start; without it a row expecting true could
    // pass for the wrong reason.
    config.modelDirs = l.vm.settings().modelDirTexts;
    l.services.setConfig(config);
    EXPECT_FALSE(l.vm.hasPendingServerChanges(l.services));
    const QString port = l.vm.settings().portText;
    // Each row makes one edit and says whether Apply would then have work. Texts are compared
    // after trimming, not as numbers: with port 8123, " 8123\t" is no change but "8123.0" is one.
    // The alias text " , " holds no alias and equals the empty list. Log level, listen address and
    // usage history do not count as pending here. Adding the first directory again with a trailing
    // slash adds nothing new.
    const struct {
        const char* name;
        std::function<void(ServerScreenVM&)> edit;
        bool pending;
    } cases[] = {
        {"port with a blank", [&](ServerScreenVM& vm) { vm.edit(&S::portText, " " + port + "\t"); }, false},
        {"port as a decimal", [&](ServerScreenVM& vm) { vm.edit(&S::portText, port + ".0"); }, true},
        {"temperature 1", [](ServerScreenVM& vm) { vm.edit(&S::samplingTemperatureText, QStringLiteral("0.70")); }, true},
        {"aliases reordered blanks", [](ServerScreenVM& vm) { vm.edit(&S::serverAliasesText, QStringLiteral(" , ")); }, false},
        {"aliases", [](ServerScreenVM& vm) { vm.edit(&S::serverAliasesText, QStringLiteral("x")); }, true},
        {"log level", [](ServerScreenVM& vm) { vm.edit(&S::logLevel, QStringLiteral("trace")); }, false},
        {"listen address", [](ServerScreenVM& vm) { vm.edit(&S::host, QStringLiteral("localhost")); }, false},
        {"usage history", [](ServerScreenVM& vm) { vm.edit(&S::usageHistoryEnabled, false); }, false},
        {"hugging face cache", [](ServerScreenVM& vm) { vm.edit(&S::hfCacheEnabled, !vm.settings().hfCacheEnabled); }, true},
        {"base path emptied", [](ServerScreenVM& vm) { vm.edit(&S::basePathText, QStringLiteral(" ")); }, true},
        {"directory added", [](ServerScreenVM& vm) { vm.addModelDirectory(QStringLiteral("/other")); }, true},
        {"directory added twice over", [](ServerScreenVM& vm) { vm.addModelDirectory(vm.modelDirText(0) + "/"); }, false},
    };
    // A fresh model for each row keeps one row's edit from making the next one pending.
    for (const auto& c : cases) {
        ServerScreenVM vm;
        vm.applyConfig(l.services.config());
        runTask(vm.load(l.services.client()));
        c.edit(vm);
        EXPECT_EQ(vm.hasPendingServerChanges(l.services), c.pending) << c.name;
    }
}

// Two rules for overlapping loads: a reply is dropped when a later load has already answered, and
// a reply does not overwrite a field the user edited after the load began.
TEST(ServerScreenVM, ANewerLoadWinsAndAFieldEditedDuringALoadKeepsTheUsersText)
{
    Loaded l;
    VORNClient& client = l.services.client();
    // The first read is slow and answers what the server held then.
    l.server.setFaults({{"GET /admin/api/global-settings", QJsonObject{{"delay", 1.0}, {"times", 1}}}});
    // The fault applies once, so only this load waits a second; the one started below is answered
    // without the delay. The task is kept so that the test can tell when the late reply has
    // arrived.
    auto slow = l.vm.load(client);
    GlobalSettingsPatch patch;
    patch.samplingTopK = 7;
    // The update goes straight through the client, so the model learns of the 7 only from its next
    // load.
    runTask(client.updateGlobalSettings(patch));
    runTask(l.vm.load(client));
    EXPECT_EQ(l.vm.settings().samplingTopKText, "7");
    ASSERT_TRUE(waitUntil([&] { return slow.isReady(); }));
    EXPECT_EQ(l.vm.settings().samplingTopKText, "7") << "the older reply overwrote the newer one";
    // The superseded load must also finish its bookkeeping, or the screen would stay in its
    // loading state.
    EXPECT_FALSE(l.vm.isLoading());

    // An edit typed while a load is on its way survives it, and stays pending.
    l.server.setFaults({{"GET /admin/api/global-settings", QJsonObject{{"delay", 0.5}, {"times", 1}}}});
    auto editedDuring = l.vm.load(client);
    l.vm.edit(&S::samplingMaxTokensText, QStringLiteral("99"));
    ASSERT_TRUE(waitUntil([&] { return editedDuring.isReady(); }));
    EXPECT_EQ(l.vm.settings().samplingMaxTokensText, "99");
    // The reply still moves the baseline, and "99" differs from it, so the edit remains for Apply
    // to send.
    EXPECT_TRUE(l.vm.hasPendingServerChanges(l.services));
}

TEST(ServerScreenVM, ResetFillsTheDefaultsCancelRestoresAndAFailureOpensNoNotice)
{
    Loaded l({.settings = QJsonObject{{"server", QJsonObject{{"log_level", "debug"}}},
                                      {"sampling", QJsonObject{{"top_k", 5}}}}});
    // An error planted before the reset shows that opening the notice hides it and that cancelling
    // brings it back along with the fields.
    l.vm.setLastError(QStringLiteral("earlier"));
    runTask(l.vm.resetDefaults(l.services.client()));
    EXPECT_TRUE(l.vm.showResetNotice());
    EXPECT_TRUE(l.vm.hasPendingDefaults());
    EXPECT_EQ(l.vm.settings().logLevel, "info");
    EXPECT_EQ(l.vm.settings().samplingTopKText, "40");
    EXPECT_FALSE(l.vm.lastError());
    runTask(l.vm.resetDefaults(l.services.client()));  // refused while the notice is open
    // Cancel returns to the state before the first reset. Had the refused second call taken a
    // snapshot of its own, it would have caught the defaults, and cancel would give "info" and
    // "40" instead of "debug" and "5".
    l.vm.cancelReset();
    EXPECT_FALSE(l.vm.showResetNotice());
    EXPECT_FALSE(l.vm.hasPendingDefaults());
    EXPECT_EQ(l.vm.settings().logLevel, "debug");
    EXPECT_EQ(l.vm.settings().samplingTopKText, "5");
    EXPECT_EQ(l.vm.lastError(), "earlier");

    // When the defaults cannot be read, the fields stay as they were and only the error appears,
    // so there is nothing to confirm or cancel.
    l.server.setFaults({{"GET /admin/api/global-settings/defaults", QJsonObject{{"status", 500}}}});
    runTask(l.vm.resetDefaults(l.services.client()));
    EXPECT_FALSE(l.vm.showResetNotice());
    EXPECT_FALSE(l.vm.hasPendingDefaults());
    EXPECT_TRUE(l.vm.lastError());
    EXPECT_EQ(l.vm.settings().logLevel, "debug");
}

// The bind call stores the value in the field and then runs the save callback, but only if the
// value differs from the current one and no defaults are waiting to be applied.
TEST(ServerScreenVM, ImmediateSavesRunOnlyOnARealChangeWithoutPendingDefaults)
{
    Loaded l;
    l.server.clearRequests();
    int saves = 0;
    const auto save = [&] { ++saves; };
    // Binding the value already shown must not save.
    l.vm.bind(&S::logLevel, l.vm.settings().logLevel, save);
    EXPECT_EQ(saves, 0);
    l.vm.bind(&S::logLevel, QStringLiteral("debug"), save);
    EXPECT_EQ(saves, 1);
    runTask(l.vm.resetDefaults(l.services.client()));
    // Confirming closes the matter of the notice but does not apply the defaults. They stay
    // pending, so the next bind changes the field without saving it.
    l.vm.confirmReset();
    l.vm.bind(&S::logLevel, QStringLiteral("error"), save);
    EXPECT_EQ(saves, 1) << "saved while defaults are pending";
    EXPECT_EQ(l.vm.settings().logLevel, "error");

    // Every interface without a key: refused before anything is sent, the pop-up shows what runs.
    ServerScreenVM fresh;
    fresh.applyConfig(l.services.config());
    runTask(fresh.load(l.services.client()));
    fresh.bind(&S::host, QStringLiteral("::"), [&] { fresh.saveHost(l.services); });
    EXPECT_EQ(fresh.lastError(), "Listening on every network interface needs an API key. Set one under Security first.");
    EXPECT_EQ(fresh.settings().host, "127.0.0.1");
    EXPECT_TRUE(l.server.requests().isEmpty() || std::none_of(l.server.requests().begin(), l.server.requests().end(),
                                                               [](const QJsonValue& r) { return r["method"] == "POST"; }));
}

// The server runs, but the model has only the configuration and never called load, so it has no
// server values to compare the edit with. Apply must then refuse instead of sending a guess, and
// the edit must not be lost.
TEST(ServerScreenVM, ApplyWithoutAnyLoadShowsAnErrorAndKeepsTheChangePending)
{
    ServerTestRig rig;
    rig.startAndWait();
    ServerScreenVM vm;
    vm.applyConfig(rig.services.config());
    vm.edit(&S::samplingTopKText, QStringLiteral("3"));
    vm.applyServerSettings(rig.services);
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_EQ(*vm.lastError(), "Not connected to the server yet. Wait until its settings have loaded, then try again.");
    EXPECT_TRUE(vm.hasPendingServerChanges(rig.services));
    EXPECT_TRUE(rig.settingsPosts().isEmpty());
}

namespace {

// One row of Apply's decision table.
struct ApplyCase {
    const char* name;
    // When false, the test stops the server after the load and before the edit. The fields post
    // and restarts are looked at only in rows where it is true.
    bool running;
    // Receives a free port chosen for this run, so that rows which change the port do not collide
    // with a fixed number.
    std::function<void(ServerScreenVM&, ServerTestRig&, int newPort)> edit;
    // The update the server receives (nothing: no update at all).
    std::function<std::optional<QJsonObject>(ServerTestRig&, int newPort)> post;
    std::optional<QString> message;  // the error shown, or none
    // Whether the server's child process must be a different one afterwards. False is checked as
    // strictly as true.
    bool restarts = false;
    // Further checks for a row, run last; an empty function is skipped.
    std::function<void(ServerScreenVM&, ServerTestRig&, int newPort)> check = {};
};

// The post entry of rows where no update may reach the server.
std::optional<QJsonObject> none(ServerTestRig&, int) { return std::nullopt; }

// The table is a local static, built on the first call, so it exists whenever the test framework
// asks for it, whatever the order in which globals are initialised.
const std::vector<ApplyCase>& applyCases()
{
    static const std::vector<ApplyCase> cases {
        {"running, temperature 1.0 to 1", true,
         [](ServerScreenVM& vm, ServerTestRig&, int) { vm.edit(&S::samplingTemperatureText, QStringLiteral("1")); },
         [](ServerTestRig&, int) { return QJsonObject{{"sampling_temperature", 1}}; }, std::nullopt},
        {"running, port", true,
         [](ServerScreenVM& vm, ServerTestRig&, int port) { vm.edit(&S::portText, " " + QString::number(port)); },
         [](ServerTestRig&, int port) { return QJsonObject{{"port", port}}; }, std::nullopt, true,
         [](ServerScreenVM& vm, ServerTestRig& rig, int port) {
             // A port change has to arrive in four places: the running server, its stored
             // settings, the model's effective port and the baseline, which leaves nothing
             // pending.
             EXPECT_EQ(rig.server.port(), port);
             EXPECT_EQ(ServerTestRig::at(rig.settings(), "server", "port"), port);
             EXPECT_EQ(vm.effectivePort(), port);
             EXPECT_FALSE(vm.hasPendingServerChanges(rig.services));
         }},
        {"running, directories only", true,
         [](ServerScreenVM& vm, ServerTestRig&, int) { vm.addModelDirectory(QStringLiteral(" /srv/more/ ")); },
         [](ServerTestRig& rig, int) {
             // The update carries the whole list, not just the addition, and " /srv/more/ "
             // arrives without its blanks and its trailing slash.
             return QJsonObject{{"model_dirs", QJsonArray{rig.base + "/models", "/srv/more"}}};
         },
         std::nullopt, false,
         [](ServerScreenVM& vm, ServerTestRig& rig, int) {
             // A change of directories also has to reach the application's own configuration, not
             // only the server.
             EXPECT_EQ(rig.services.config().effectiveModelDirs(), (QStringList{rig.base + "/models", "/srv/more"}));
             EXPECT_EQ(vm.settings().modelDirTexts, (QStringList{rig.base + "/models", "/srv/more"}));
         }},
        {"running, aliases and audio size", true,
         [](ServerScreenVM& vm, ServerTestRig&, int) {
             // Repeated aliases are dropped and the first appearance sets the order, so "b, a, b"
             // is sent as b, a. The audio size is sent trimmed.
             vm.edit(&S::serverAliasesText, QStringLiteral("b, a, b"));
             vm.edit(&S::maxAudioUploadSizeText, QStringLiteral(" 1gb "));
         },
         [](ServerTestRig&, int) { return QJsonObject{{"server_aliases", QJsonArray{"b", "a"}}, {"max_audio_upload_size", "1gb"}}; },
         std::nullopt},
        {"running, nothing", true, [](ServerScreenVM&, ServerTestRig&, int) {}, none,
         "Nothing to apply — every field matches the current config."},
        {"running, base path emptied", true,
         [](ServerScreenVM& vm, ServerTestRig&, int) { vm.edit(&S::basePathText, QStringLiteral("  ")); }, none,
         "Base path cannot be empty."},
        {"running, port and context both invalid", true,
         [](ServerScreenVM& vm, ServerTestRig&, int) {
             // With two invalid fields only one message is shown, and the port's comes before the
             // context's.
             vm.edit(&S::portText, QStringLiteral("80a"));
             vm.edit(&S::samplingContextText, QStringLiteral("x"));
         },
         none, "Port must be a number between 1 and 65535."},
        {"running, top k emptied", true,
         [](ServerScreenVM& vm, ServerTestRig&, int) { vm.edit(&S::samplingTopKText, QString()); }, none,
         "Top K must be ≥ 0."},
        {"running, every directory blank", true,
         [](ServerScreenVM& vm, ServerTestRig&, int) { vm.setModelDirText(QStringLiteral(" "), 0); }, none,
         "At least one model directory is required."},
        {"running, reset defaults then OK", true,
         [](ServerScreenVM& vm, ServerTestRig& rig, int) {
             // The server is first moved away from the default top k, 5 instead of 40, so that the
             // reset has a sampling difference to send. The load that follows makes 5 the model's
             // baseline.
             GlobalSettingsPatch earlier;
             earlier.samplingTopK = 5;
             runTask(rig.services.client().updateGlobalSettings(earlier));
             runTask(vm.load(rig.services.client()));
             // Drops the preparing update from the record; otherwise the test would count two
             // posts where it expects one.
             rig.forgetRequests();
             runTask(vm.resetDefaults(rig.services.client()));
             vm.confirmReset();
         },
         [](ServerTestRig&, int) {
             return QJsonObject{{"log_level", "info"}, {"sse_keepalive_mode", "comment"}, {"auto_start_on_launch", true},
                                {"usage_history", true}, {"sampling_top_k", 40}};
         },
         std::nullopt},
        {"stopped, port only", false,
         [](ServerScreenVM& vm, ServerTestRig&, int port) { vm.edit(&S::portText, QString::number(port)); }, none,
         std::nullopt, false,
         [](ServerScreenVM& vm, ServerTestRig& rig, int port) {
             // With the server stopped, a change of port alone is stored and taken over without
             // starting it.
             EXPECT_EQ(rig.server.state().kind, Kind::stopped);
             EXPECT_EQ(ServerTestRig::at(rig.settings(), "server", "port"), port);
             EXPECT_EQ(vm.effectivePort(), port);
             EXPECT_FALSE(vm.hasPendingServerChanges(rig.services));
         }},
        {"stopped, port and temperature", false,
         [](ServerScreenVM& vm, ServerTestRig&, int port) {
             // A port change mixed with another setting is refused while the server is stopped,
             // since the temperature would need a running server to receive it.
             vm.edit(&S::portText, QString::number(port));
             vm.edit(&S::samplingTemperatureText, QStringLiteral("0.5"));
         },
         none,
         "Apply the port change separately while the server is stopped. Start the server before applying other settings."},
    };
    return cases;
}

class ServerScreenApply : public testing::TestWithParam<ApplyCase> {};

}

// Runs one row: start and load, optionally stop, edit, apply, wait until things settle, then
// compare the message, the update sent and the process id with the row.
TEST_P(ServerScreenApply, SendsExactlyWhatChangedAndRestartsOnlyForTheEndpoint)
{
    const ApplyCase& c = GetParam();
    ServerTestRig rig;
    rig.startAndWait();
    ServerScreenVM vm;
    vm.applyConfig(rig.services.config());
    runTask(vm.load(rig.services.client()));
    AppConfig config = rig.services.config();
    config.modelDirs = vm.settings().modelDirTexts;
    rig.services.setConfig(config);
    // The stop comes after the load because the load needs a server that answers.
    if (!c.running)
        runTask(rig.services.lifecycle().stop());
    rig.forgetRequests();
    // Taken before the edit; a restart shows later as a different process id.
    const std::optional<qint32> pid = rig.server.childPID();
    const int newPort = freeLoopbackPort();

    c.edit(vm, rig, newPort);
    vm.applyServerSettings(rig.services);
    // Apply may go on working after the call returns. It has settled once it shows an error or
    // leaves nothing pending.
    ASSERT_TRUE(waitUntil([&] { return vm.lastError() || !vm.hasPendingServerChanges(rig.services); }, 60s));
    // Pending changes can clear while a restart is still under way, so the supervisor must be idle
    // too, and in running rows the server must be up again, before port and process id are read.
    ASSERT_TRUE(waitUntil([&] { return !rig.services.lifecycle().isBusy(); }, 60s));
    if (c.running)
        rig.waitRunning();
    // Lets events that are already queued run, so that a late error is seen by the check below.
    QCoreApplication::processEvents();

    // Both sides are optional, so a row without a message also fails when an unexpected error
    // appears.
    EXPECT_EQ(vm.lastError(), c.message);
    if (c.running) {
        const QList<QJsonObject> posts = rig.settingsPosts();
        // Evaluated here because some expected updates need the rig's base folder or the new port.
        const std::optional<QJsonObject> expected = c.post(rig, newPort);
        if (expected) {
            ASSERT_EQ(posts.size(), 1);
            EXPECT_EQ(posts.first(), *expected);
        } else {
            EXPECT_TRUE(posts.isEmpty());
        }
        EXPECT_EQ(rig.server.childPID() != pid, c.restarts);
    }
    if (c.check)
        c.check(vm, rig, newPort);
}

// Test names may hold only letters, digits and underscores, so other characters are replaced one
// for one: "running, port" becomes "running__port". Row names must stay distinct after this
// replacement.
INSTANTIATE_TEST_SUITE_P(Table, ServerScreenApply, testing::ValuesIn(applyCases()), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// The environment setting makes the development server leave the endpoint out when it stores an
// update. Apply must still bring the server up on the new port and have that port in the settings
// at the end.
TEST(ServerScreenVM, AnEndpointTheServerDidNotRecordStillTakesEffect)
{
    ServerTestRig rig({{"VORN_DEV_PATCH_KEEPS_ENDPOINT", "1"}});
    rig.startAndWait();
    ServerScreenVM vm;
    vm.applyConfig(rig.services.config());
    runTask(vm.load(rig.services.client()));
    const int newPort = freeLoopbackPort();
    vm.edit(&S::portText, QString::number(newPort));
    vm.applyServerSettings(rig.services);
    // The wait also ends on an error, so a failure is reported at once instead of after the full
    // minute.
    ASSERT_TRUE(waitUntil([&] { return vm.effectivePort() == newPort || vm.lastError(); }, 60s));
    rig.waitRunning();
    EXPECT_FALSE(vm.lastError());
    EXPECT_EQ(rig.server.port(), newPort);
    EXPECT_EQ(ServerTestRig::at(rig.settings(), "server", "port"), newPort);
}

// Restart reads the port field too: an empty text is refused with the same message Apply gives,
// and a valid new port is sent as the only change before the server comes back on it.
TEST(ServerScreenVM, RestartCarriesAChangedPortAndRefusesAnInvalidOne)
{
    ServerTestRig rig;
    rig.startAndWait();
    ServerScreenVM vm;
    vm.applyConfig(rig.services.config());
    runTask(vm.load(rig.services.client()));

    vm.edit(&S::portText, QString());
    vm.restart(rig.services);
    EXPECT_EQ(vm.lastError(), "Port must be a number between 1 and 65535.");

    rig.forgetRequests();
    const int newPort = freeLoopbackPort();
    vm.edit(&S::portText, QString::number(newPort));
    vm.restart(rig.services);
    ASSERT_TRUE(waitUntil([&] { return vm.effectivePort() == newPort; }, 60s));
    rig.waitRunning();
    EXPECT_EQ(rig.settingsPosts(), (QList<QJsonObject>{QJsonObject{{"port", newPort}}}));
    EXPECT_EQ(rig.server.port(), newPort);
    // The message from the refused attempt must be gone after a restart that worked.
    EXPECT_FALSE(vm.lastError());
}

// These are pure list operations, so no server or configuration is needed.
TEST(ServerScreenVM, DirectoryRowsKeepOneRowAndIgnoreOutOfRangePositions)
{
    ServerScreenVM vm;
    vm.edit(&S::modelDirTexts, QStringList{"/a", "/b", "/c"});
    vm.removeModelDirectory(1);
    EXPECT_EQ(vm.settings().modelDirTexts, (QStringList{"/a", "/c"}));
    // Positions past the end or below zero are ignored on change and give an empty text on
    // reading.
    vm.removeModelDirectory(5);
    vm.setModelDirText("/x", -1);
    EXPECT_EQ(vm.modelDirText(9), QString());
    // Removing the first of two rows leaves one, and removing that one leaves a single blank row,
    // so the list on screen does not become empty.
    vm.removeModelDirectory(0);
    vm.removeModelDirectory(0);
    EXPECT_EQ(vm.settings().modelDirTexts, QStringList{QString()});
    // Replaces the folder dialog with one that answers straight away; the chosen path goes into
    // the row that asked.
    vm.chooseFolder = [](const std::function<void(const QString&)>& chosen) { chosen(QStringLiteral("/picked")); };
    vm.browseModelDirectory(0);
    EXPECT_EQ(vm.settings().modelDirTexts, QStringList{"/picked"});
}

// The switch with no server to tell writes the configuration file; a write
// the disk refuses shows its reason, keeps the file and the switch as set.
struct AutoStartWriteCase {
    const char* name;
    // A factory and not a finished object, since the parameter has to be copyable and the fault
    // should be set up only when its test runs.
    std::function<std::unique_ptr<WriteFaults::Fault>()> fault;
};

// Found by the test framework through the argument's type, so failures print the row's name
// instead of raw bytes.
void PrintTo(const AutoStartWriteCase& c, std::ostream* out) { *out << c.name; }

class ServerScreenAutoStartWrite : public ::testing::TestWithParam<AutoStartWriteCase> {};

// Goes through bind as the switch does, and then checks one of two outcomes, depending on whether
// the fault gives a reason.
TEST_P(ServerScreenAutoStartWrite, WithTheServerStoppedIsWrittenOrShowsWhyNot)
{
    TempHome home;
    const std::unique_ptr<WriteFaults::Fault> fault = GetParam().fault();
    if (!fault->available())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const QString base = fault->folder() + QStringLiteral("/base");
    const QString file = base + QStringLiteral("/settings.json");
    // The "mystery" entry is in the file to prove that saving the switch changes its own key and
    // keeps entries it does not deal with.
    const QByteArray old = R"({"server": {"port": 8123, "auto_start_on_launch": true}, "mystery": [1, 2]})";
    TestFiles::writeText(file, old);
    AppServices services(ServerTestRig::configFor(base, 8123), nullptr);
    ASSERT_EQ(services.serverState().kind, Kind::stopped);
    ServerScreenVM vm;
    vm.applyConfig(services.config());
    ASSERT_TRUE(vm.settings().autoStartOnLaunch);
    // Armed only after the file and the services exist, because the test's own writes would fail
    // otherwise. The macro stops the test if arming fails, which a fatal failure inside a called
    // function does not do by itself.
    ASSERT_NO_FATAL_FAILURE(fault->arm());

    vm.bind(&S::autoStartOnLaunch, false, [&] { vm.saveAutoStartOnLaunch(services); });

    EXPECT_FALSE(vm.settings().autoStartOnLaunch) << "the switch stays as the user set it";
    // An empty reason marks the case in which the write must succeed.
    if (fault->reason().isEmpty()) {
        EXPECT_FALSE(vm.lastError());
        EXPECT_FALSE(services.config().autoStartOnLaunch);
        const QJsonObject written = TestFiles::readJsonObject(file);
        EXPECT_EQ(ServerTestRig::at(written, "server", "auto_start_on_launch"), QJsonValue(false));
        EXPECT_EQ(written.value("mystery"), (QJsonArray{1, 2}));
        return;
    }
    // A refused write must leave the old file text exactly as it was, not cut short. The
    // configuration also keeps true, in step with the file, although the switch already shows
    // false.
    EXPECT_EQ(TestFiles::readText(file), old);
    EXPECT_TRUE(services.config().autoStartOnLaunch);
    ASSERT_TRUE(vm.lastError());
    EXPECT_EQ(*vm.lastError(), QStringLiteral("Could not write %1: %2").arg(file, fault->reason()));
}

// The names serve directly as test names, so they must be letters and digits only and differ from
// each other.
INSTANTIATE_TEST_SUITE_P(Disks, ServerScreenAutoStartWrite, ::testing::Values(
    AutoStartWriteCase{"roomOnTheDisk", [] { return std::make_unique<WriteFaults::NoFault>(); }},
    AutoStartWriteCase{"fullDisk", [] { return std::make_unique<WriteFaults::FullDisk>(); }},
    AutoStartWriteCase{"fileSizeLimit", [] { return std::make_unique<WriteFaults::FileSizeLimit>(); }}),
    [](const auto& info) { return std::string(info.param.name); });
