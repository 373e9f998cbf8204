/*
 * Exercises UpdateController from the check to the handed-over swap, using signed archives, a
 * local feed server and an installation in temporary folders. publish() puts a release where the
 * server finds it, controller() builds a controller on the fixture's site, and each test then
 * waits on the controller's state before looking at errors, offers, files and requests. The
 * callbacks for showing the offer and for quitting only count their calls, so the test process
 * lives on. Releases, preferences and the site have to be set up before the controller or check
 * that reads them.
 */
#include "ReleaseSigner.h"
#include "Net/VORNTransportError.h"

#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "AppView/ViewModels/Status/StatusUpdatesVM.h"
#include "Updater/AppUpdater.h"
#include "Updater/UpdateController.h"
#include "Updater/UpdateInstaller.h"
#include "Updater/UpdatePrefs.h"
#include "Updater/UpdateTrial.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

using Kind = UpdateCheckState::Kind;

// An installation of 1.0.0 whose feed is the development server's.
class UpdateControllerTest : public testing::Test {
protected:
    // The site is built from install and signer, which works because both are declared before it;
    // members are initialised in the order of declaration.
    UpdateControllerTest()
        : site(temporarySite(install.path(), signer))
        , marker(install.filePath(QStringLiteral("started")))
    {
        // The installed application writes its version and arguments to the marker when started,
        // which is how a test sees that the worker was launched.
        signer.makeApp(site.liveApp, QStringLiteral("1.0.0"), marker);
    }

    // Publishes a signed release of `version` for this computer; `spoil` may change its archive afterwards.
    void publish(const QString& version, const std::function<void(const QString& archive)>& spoil = {})
    {
        // Each version gets its own source folder, so one test can publish 2.0.0 and later 3.0.0.
        const QString app = scratch.filePath(version);
        signer.writeApp(app, version, marker);
        const QString archive =
            signer.release(app, version, QDir(server.basePath()).filePath(QStringLiteral("releases/v") + version));
        // Runs after the archive has been signed, so a change made here breaks the signature
        // instead of being covered by it.
        if (spoil)
            spoil(archive);
    }

    // A controller over `repo` of the feed, with `prefs` in its file first.
    std::unique_ptr<UpdateController> controller(const char* repo = "published",
                                                 std::optional<UpdatePrefs> prefs = std::nullopt)
    {
        // The file has to exist before the controller is built. Without prefs nothing is written,
        // and the controller starts from the defaults.
        if (prefs)
            prefs->write(prefsPath);
        // The repository name picks the server's answer, such as an empty feed, an HTTP 404 or a
        // release meant for another computer.
        QUrl feed = server.url(QStringLiteral("/repos/vorn-app/%1/releases").arg(QLatin1String(repo)));
        feed.setQuery(QStringLiteral("per_page=20"));
        auto made = std::make_unique<UpdateController>(
            UpdateController::Options {prefsPath, QStringLiteral("1.0.0"), site, feed});
        // Both callbacks capture the fixture, which outlives the controllers the tests hold as
        // locals.
        made->presentUpdateConfirmation = [this] { ++presented; };
        made->terminateForUpdate = [this] { ++terminated; };
        return made;
    }

    // An idle controller counts as settled too, so this is only useful after a check has visibly
    // begun.
    static bool settled(const UpdateController& c)
    {
        return c.state().kind != Kind::checking && c.state().kind != Kind::downloading;
    }

    ReleaseSigner signer;
    QTemporaryDir install;
    QTemporaryDir scratch;
    QTemporaryDir prefsDir;
    QString prefsPath = prefsDir.filePath(QStringLiteral("update-prefs.json"));
    DevServer server;
    UpdateSite site;
    QString marker;
    int presented = 0;
    int terminated = 0;
};

TEST_F(UpdateControllerTest, aFreshControllerIsIdleAndStartsAndWritesNothing)
{
    const auto updates = controller();
    EXPECT_EQ(updates->state(), UpdateCheckState::idle());
    EXPECT_FALSE(updates->lastError());
    EXPECT_FALSE(updates->confirmationUpdate());
    EXPECT_FALSE(updates->dailyCheckScheduled());
    // Building a controller must leave the disk alone: neither the preferences file nor the folder
    // for swap jobs appears until something needs it.
    EXPECT_FALSE(QFileInfo::exists(prefsPath));
    EXPECT_FALSE(QFileInfo::exists(site.jobsFolder));
}

TEST_F(UpdateControllerTest, checkNowThenInstallDownloadsVerifiesStagesAndHandsTheSwapToTheWorker)
{
    publish(QStringLiteral("2.0.0"));
    const auto updates = controller();

    updates->checkForUpdates();
    // The state changes before checkForUpdates() returns, so the user sees the check at once.
    EXPECT_EQ(updates->state().kind, Kind::checking);
    // Waiting for an error as well ends the wait early on failure and lets the next assertion
    // print the reason.
    ASSERT_TRUE(waitUntil([&] { return updates->confirmationUpdate() || updates->lastError(); }));
    ASSERT_EQ(updates->state().kind, Kind::available) << updates->lastError().value_or(QString()).toStdString();
    ASSERT_TRUE(updates->confirmationUpdate());
    EXPECT_EQ(updates->confirmationUpdate()->version, QStringLiteral("2.0.0"));
    EXPECT_EQ(presented, 1);

    // Connected only now, so the changes of the finished check are not counted.
    int states = 0;
    QObject::connect(updates.get(), &UpdateController::stateChanged, [&] { ++states; });
    EXPECT_TRUE(updates->confirmInstall(*updates->confirmationUpdate()));
    // The request to quit comes last, after download, verification, staging and handover, so
    // everything below can be read without further waiting except what the worker writes itself.
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }, std::chrono::seconds(60)))
        << updates->lastError().value_or(QString()).toStdString();

    EXPECT_TRUE(updates->state().isReady(QStringLiteral("2.0.0")));
    EXPECT_GE(states, 2);  // downloading, then ready
    EXPECT_EQ(AppUpdater::stagedVersion(site), QStringLiteral("2.0.0"));
    // The worker is the live application's own executable, told to wait for this process.
    ASSERT_TRUE(waitUntil([&] { return TestFiles::readText(marker).endsWith('\n'); }));
    // The worker runs in another process, and the newline waited for above shows that its line is
    // complete. The line holds the version that ran, 1.0.0, followed by the worker flag, the
    // process to wait for, and the live and staged folders.
    EXPECT_EQ(QString::fromUtf8(TestFiles::readText(marker)).trimmed(),
              QStringLiteral("1.0.0 --vorn-update-worker %1 %2 %3")
                  .arg(QCoreApplication::applicationPid())
                  .arg(site.liveApp, site.stagedApp()));
    // One handover leaves exactly one job file, the baseline for the repeated call below.
    EXPECT_EQ(QDir(site.jobsFolder).entryList(QDir::Files).size(), 1);
    // Handed over once per process: asking again submits nothing more.
    EXPECT_TRUE(AppUpdater::performSwapAndRelaunch(site));
    EXPECT_EQ(QDir(site.jobsFolder).entryList(QDir::Files).size(), 1);
}

TEST_F(UpdateControllerTest, aTamperedReleaseTheUserInstallsKeepsTheOfferOpenWithTheSignatureError)
{
    // One extra byte after signing is enough to make the signature bad while the feed still lists
    // the release normally.
    publish(QStringLiteral("2.0.0"), [](const QString& archive) {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("x");
    });
    const auto updates = controller();
    updates->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return updates->confirmationUpdate().has_value(); }));

    // The offer closes while the download runs and comes back with the error.
    EXPECT_TRUE(updates->confirmInstall(*updates->confirmationUpdate()));
    EXPECT_FALSE(updates->confirmationUpdate());
    ASSERT_TRUE(waitUntil([&] { return updates->lastError().has_value(); }, std::chrono::seconds(60)));

    EXPECT_TRUE(updates->lastError()->startsWith(
        QLatin1String("The downloaded update failed signature verification and was discarded: BAD signature")))
        << updates->lastError()->toStdString();
    // The state returns to available, not to idle or ready, so the user can try again from the
    // same offer.
    EXPECT_EQ(updates->state().kind, Kind::available);
    EXPECT_TRUE(updates->confirmationUpdate());
    // Presented once by the check and once more when the failed download reopened the offer.
    EXPECT_EQ(presented, 2);
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(QFileInfo::exists(site.stagedApp()));
}

// A build without the release key could not tell a genuine release from a
// forged one: it still learns of a new version, but downloads nothing, in the
// background or when asked, and says why.
TEST_F(UpdateControllerTest, aBuildWithoutTheSigningKeyDownloadsNothingAndSaysSo)
{
    publish(QStringLiteral("2.0.0"));
    // The file is never created. The path has to change before controller() copies the site into
    // its options.
    site.keyring = install.filePath(QStringLiteral("no-key.gpg"));
    const auto updates = controller();
    EXPECT_FALSE(updates->canVerifyUpdates());

    updates->backgroundCheck();
    // With a key, a background check goes on to ready, as BackgroundChecks shows; here it must
    // stop at available.
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind == Kind::available; }));
    StatusUpdatesVM rows(*updates);
    EXPECT_EQ(rows.secondaryLine(), QStringLiteral("This build cannot verify updates"));

    updates->installAndRestart(QStringLiteral("2.0.0"));
    // The refusal is there as soon as installAndRestart() returns, without any wait.
    EXPECT_EQ(updates->lastError(), QStringLiteral("This build cannot verify updates"));
    // Switching background downloads off and on again is another way to start one, so it is tried
    // too.
    updates->setBackgroundDownload(false);
    updates->setBackgroundDownload(true);
    // The wait is expected to run out: a full second without a change of state shows that no
    // download began.
    EXPECT_FALSE(waitUntil([&] { return updates->state().kind != Kind::available; }, std::chrono::seconds(1)));
    // The server's log confirms it from the other side, since archives are served below this path.
    for (const QJsonValue& request : server.requests())
        EXPECT_FALSE(request[QStringLiteral("path")].toString().startsWith(QStringLiteral("/releases/download/")));
    EXPECT_EQ(terminated, 0);
}

TEST_F(UpdateControllerTest, aBuildWithTheKeySaysNothingOfVerifying)
{
    publish(QStringLiteral("2.0.0"));
    // These values go by position, so reordering the fields of UpdatePrefs could quietly change
    // what this case tests.
    const auto updates = controller("published", UpdatePrefs {UpdateChannel::stable, true, false, false, std::nullopt});
    EXPECT_TRUE(updates->canVerifyUpdates());
    updates->backgroundCheck();
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind == Kind::available; }));
    EXPECT_TRUE(StatusUpdatesVM(*updates).secondaryLine().startsWith(QStringLiteral("Ready to download")));
}

struct BackgroundCase {
    const char* name;
    bool autoNotify;
    // With nullptr the preference stays unset, as for a user who never deferred anything.
    const char* deferred;  // the version the user chose "Later" for
    bool prompts;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

// The shared fixture is a plain test class, so the parameter is mixed in through
// WithParamInterface.
class BackgroundChecks : public UpdateControllerTest, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundChecks, downloadTheUpdateAndPromptOnlyWhenAllowed)
{
    publish(QStringLiteral("2.0.0"));
    UpdatePrefs prefs;
    prefs.autoNotify = GetParam().autoNotify;
    if (GetParam().deferred)
        prefs.deferredPromptVersion = QLatin1String(GetParam().deferred);
    const auto updates = controller("published", prefs);

    updates->backgroundCheck();
    // The download runs to ready in all the cases; the preferences decide only about the prompt.
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind == Kind::ready; }, std::chrono::seconds(60)));

    // A prompt needs autoNotify and a deferred version other than the one found: deferring 1.5.0
    // does not silence 2.0.0, deferring 2.0.0 does.
    EXPECT_EQ(updates->confirmationUpdate().has_value(), GetParam().prompts);
    EXPECT_EQ(presented, GetParam().prompts ? 1 : 0);
    EXPECT_FALSE(updates->lastError());
    EXPECT_EQ(terminated, 0);

    // The user's next check finds it staged and verified, and offers it.
    updates->setConfirmationUpdate(std::nullopt);
    // The offer was cleared just above so that, in the cases that prompted, the wait below cannot
    // be satisfied by the old one. A check by the user offers even a deferred version.
    updates->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return updates->confirmationUpdate().has_value(); }));
    EXPECT_TRUE(updates->state().isReady(QStringLiteral("2.0.0")));
}

INSTANTIATE_TEST_SUITE_P(Prompts, BackgroundChecks,
                         testing::Values(BackgroundCase {"quiet", false, nullptr, false},
                                         BackgroundCase {"notifying", true, nullptr, true},
                                         BackgroundCase {"deferred_version", true, "2.0.0", false},
                                         BackgroundCase {"another_deferred_version", true, "1.5.0", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateControllerTest, nothingNewerLeavesItIdleWithTheDateAndRemovesAStagedFolder)
{
    // The staged 0.9.0 is older than the running 1.0.0, and nothing has been published, so it is
    // of no more use.
    signer.makeApp(site.stagedApp(), QStringLiteral("0.9.0"));
    const auto updates = controller();
    updates->checkForUpdates();
    // Both conditions are needed, because the folder may still be there when the state has already
    // settled.
    ASSERT_TRUE(waitUntil([&] { return settled(*updates) && !QFileInfo::exists(site.stagedApp()); }));

    EXPECT_EQ(updates->state().kind, Kind::idle);
    EXPECT_TRUE(updates->state().lastCheck);
    EXPECT_FALSE(updates->lastError());
}

struct FailureCase {
    const char* name;
    const char* repo;
    bool userInitiated;
    const char* error;  // the start of lastError, or none
    // Separate from error: a feed that was read but holds nothing installable gives the user an
    // error without counting as a failed check.
    bool checkFailed;   // the state says the check failed (no check had succeeded before)
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedChecks : public UpdateControllerTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedChecks, reachTheUserOnlyWhenTheUserAsked)
{
    const auto updates = controller(GetParam().repo);
    if (GetParam().userInitiated)
        updates->checkForUpdates();
    else
        updates->backgroundCheck();
    // The state is also not checking before a check gets going, so a request seen by the server is
    // required as proof that it did.
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind != Kind::checking && server.requests().size() > 0; }));
    // Gives the outcome time to arrive. The result is ignored on purpose, since the expectations
    // below report more clearly what is wrong.
    waitUntil([&] {
        return updates->state().kind != Kind::idle || updates->state().lastCheck || updates->state().checkFailed;
    });
    // A failed check never reads as a successful one made just now.
    EXPECT_EQ(updates->state().checkFailed, GetParam().checkFailed);
    if (GetParam().checkFailed) {
        // No check has succeeded in this test, so there is no date to show.
        EXPECT_FALSE(updates->state().lastCheck);
        // The state keeps why, for the Status screen, whoever started the check.
        EXPECT_TRUE(updates->state().failureReason.startsWith(QLatin1String("GitHub returned HTTP 404")))
            << updates->state().failureReason.toStdString();
    }

    // A background failure leaves lastError empty even though the state keeps its reason. For the
    // user's check a missing error becomes an empty string, which fails the comparison.
    if (GetParam().error)
        EXPECT_TRUE(updates->lastError().value_or(QString()).startsWith(QLatin1String(GetParam().error)))
            << updates->lastError().value_or(QStringLiteral("none")).toStdString();
    else
        EXPECT_FALSE(updates->lastError());
    EXPECT_FALSE(updates->confirmationUpdate());
}

// The first two rows differ only in who asked, which isolates the rule that lastError is for the
// user's own checks.
INSTANTIATE_TEST_SUITE_P(
    Feeds, FailedChecks,
    testing::Values(FailureCase {"unknown_repository_by_the_user", "missing", true, "GitHub returned HTTP 404", true},
                    FailureCase {"unknown_repository_in_the_background", "missing", false, nullptr, true},
                    FailureCase {"no_archive_for_this_computer", "foreign", true,
                                 "No installable archive was attached to this release.", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateControllerTest, aReadyUpdateWhoseStagedFolderVanishedReportsTheFailedSwap)
{
    publish(QStringLiteral("2.0.0"));
    const auto updates = controller();
    updates->backgroundCheck();
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind == Kind::ready; }, std::chrono::seconds(60)));
    // Removed behind the controller's back, so its state still says ready when the installation is
    // requested.
    QDir(site.stagedApp()).removeRecursively();

    updates->installAndRestart(QStringLiteral("2.0.0"));
    ASSERT_TRUE(waitUntil([&] { return updates->lastError().has_value(); }));

    EXPECT_EQ(*updates->lastError(), QStringLiteral("Could not find the staged update. Try downloading again."));
    // The controller leaves ready, as there is nothing left to install, but keeps the date of the
    // check that succeeded.
    EXPECT_EQ(updates->state().kind, Kind::idle);
    EXPECT_TRUE(updates->state().lastCheck);
    EXPECT_EQ(terminated, 0);
}

TEST_F(UpdateControllerTest, settingAPreferenceWritesTheFileAndReacts)
{
    const auto updates = controller();
    int notifications = 0;
    QObject::connect(updates.get(), &UpdateController::stateDidChange, [&] { ++notifications; });

    // Stable is already the default, yet setting it starts a check and notifies exactly once.
    updates->setChannel(QStringLiteral("stable"));
    EXPECT_EQ(updates->state().kind, Kind::checking);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(UpdatePrefs::read(prefsPath), UpdatePrefs {});

    updates->setAutoCheck(true);
    EXPECT_TRUE(updates->dailyCheckScheduled());
    updates->setAutoCheck(false);
    EXPECT_FALSE(updates->dailyCheckScheduled());
    // The channel is set by its text name, and the file must read back as the matching enum value.
    updates->setChannel(QStringLiteral("release_candidate"));
    EXPECT_EQ(updates->channel(), QStringLiteral("release_candidate"));
    // Starting from the defaults also checks that the preferences not touched here were written
    // unchanged.
    UpdatePrefs expected;
    expected.autoCheck = false;
    expected.channel = UpdateChannel::releaseCandidate;
    EXPECT_EQ(UpdatePrefs::read(prefsPath), expected);
    // Lets the check that the channel change started come to an end before the controller is
    // destroyed.
    ASSERT_TRUE(waitUntil([&] { return settled(*updates); }));
}

TEST_F(UpdateControllerTest, launchHousekeepingTidiesAndStartsTheDailyCheckOnlyWhenItIsOn)
{
    // Each round lays out the staged folder and the old job file anew, because the round before
    // removed them.
    for (const bool daily : {false, true}) {
        signer.makeApp(site.stagedApp(), QStringLiteral("0.9.0"));
        TestFiles::writeText(QDir(site.jobsFolder).filePath(QStringLiteral("app.vorn.updater.old.json")), "{}");
        UpdatePrefs prefs;
        prefs.autoCheck = daily;
        const auto updates = controller("empty", prefs);
        server.clearRequests();

        updates->startAutomaticChecks();

        // The jobs folder is gone when the call returns, whereas the removal of the staged folder
        // may finish later and is waited for.
        EXPECT_FALSE(QFileInfo::exists(site.jobsFolder));
        EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(site.stagedApp()); }));
        EXPECT_EQ(updates->dailyCheckScheduled(), daily);
        // With the daily check off the wait should run out, so it is kept to one second; with it
        // on, a date has to appear within ten.
        EXPECT_EQ(waitUntil([&] { return updates->state().lastCheck.has_value(); }, std::chrono::seconds(daily ? 10 : 1)),
                  daily);
    }
}

// A version the worker swapped back out because it did not start is dropped
// at the next start, said so, and not offered again by the daily check; a
// later release is offered as usual.
TEST_F(UpdateControllerTest, aReleaseThatDidNotStartIsDiscardedSaidAndNotOfferedAgain)
{
    publish(QStringLiteral("2.0.0"));
    // Together with the failure record this is the state left after a swap was undone: the version
    // is staged again and marked as not starting.
    signer.makeApp(site.stagedApp(), QStringLiteral("2.0.0"));
    UpdateTrial::recordFailed(site.liveApp, QStringLiteral("2.0.0"));
    UpdatePrefs prefs;
    // Prompts are allowed, so their absence below is due to the failure record and not to the
    // preferences.
    prefs.autoNotify = true;
    const auto updates = controller("published", prefs);
    const QString notice = QStringLiteral("Vorn 2.0.0 could not start on this computer and was not installed.");

    updates->startAutomaticChecks();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(site.stagedApp()); }));
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind == Kind::available; }));
    // Normally a background check would go on to download. Two seconds at available show that the
    // failed version is not fetched again.
    EXPECT_FALSE(waitUntil([&] { return updates->state().kind != Kind::available; }, std::chrono::seconds(2)));
    EXPECT_EQ(updates->notice(), notice);
    EXPECT_FALSE(updates->lastError());  // a notice, not a failed check
    EXPECT_EQ(presented, 0);
    EXPECT_FALSE(QFileInfo::exists(site.stagedApp()));

    // The user's own check may still offer it, with the reason beside it.
    updates->checkForUpdates();
    // The failure record holds back only automatic offers, so the user can still choose to try the
    // version again.
    ASSERT_TRUE(waitUntil([&] { return updates->confirmationUpdate().has_value(); }));
    EXPECT_EQ(updates->notice(), notice);
    EXPECT_FALSE(updates->lastError());

    publish(QStringLiteral("3.0.0"));
    // Clears the 2.0.0 offer before the background check that should find 3.0.0.
    updates->setConfirmationUpdate(std::nullopt);
    updates->backgroundCheck();
    ASSERT_TRUE(waitUntil([&] { return updates->state().isReady(QStringLiteral("3.0.0")); }, std::chrono::seconds(60)));
    EXPECT_FALSE(updates->lastError());
    // Once the newer release is ready, both the notice and the stored record of 2.0.0 are gone.
    EXPECT_FALSE(updates->notice());
    EXPECT_FALSE(UpdateTrial::failedVersion(site.liveApp));
}

// The record of a version that did not start ends once that very version runs
// (a later try of it succeeded): nothing then says it could not start.
TEST_F(UpdateControllerTest, theRecordOfAVersionThatDidNotStartEndsWhenThatVersionRuns)
{
    // The recorded version is the one the controller is told it runs, which proves the record
    // outdated.
    UpdateTrial::recordFailed(site.liveApp, QStringLiteral("1.0.0"));
    const auto updates = controller("empty");
    int notices = 0;
    QObject::connect(updates.get(), &UpdateControlling::noticeChanged, [&] { ++notices; });

    updates->startAutomaticChecks();
    // The record is erased before startAutomaticChecks() returns, without waiting for the feed.
    EXPECT_FALSE(UpdateTrial::failedVersion(site.liveApp));
    EXPECT_FALSE(updates->notice());
    updates->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return settled(*updates); }));
    EXPECT_EQ(updates->state().kind, Kind::idle);
    EXPECT_FALSE(updates->lastError());
    EXPECT_FALSE(updates->notice());
    // Counting the signal also catches a notice that was set and withdrawn again, which the check
    // of the final value would miss.
    EXPECT_EQ(notices, 0);
}

// A check that reaches no feed says so of the update server, while the same
// failure of a request to Vorn's own server keeps its words.
// The application asks the feed from a process of its own: the check's outcome is the same.
TEST_F(UpdateControllerTest, aCheckAskedFromTheApplicationsOwnProcessOffersTheRelease)
{
    publish(QStringLiteral("2.0.0"));
    QUrl feed = server.url(QStringLiteral("/repos/vorn-app/published/releases"));
    feed.setQuery(QStringLiteral("per_page=20"));
    // Built by hand because controller() leaves out the last option, the path of the executable
    // that asks the feed. The application bundle must therefore have been built.
    UpdateController updates(UpdateController::Options {prefsPath, QStringLiteral("1.0.0"), site, feed,
                                                        QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn")});
    updates.presentUpdateConfirmation = [this] { ++presented; };

    updates.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return updates.confirmationUpdate() || updates.lastError(); }));
    EXPECT_EQ(updates.state().kind, Kind::available) << updates.lastError().value_or(QString()).toStdString();
    ASSERT_TRUE(updates.confirmationUpdate());
    EXPECT_EQ(updates.confirmationUpdate()->version, QStringLiteral("2.0.0"));
    // The download address has to come through from the other process too, or the offer could not
    // be installed.
    EXPECT_TRUE(updates.confirmationUpdate()->dmgURL);
    EXPECT_EQ(presented, 1);
}

TEST_F(UpdateControllerTest, aCheckThatReachesNoFeedNamesTheUpdateServer)
{
    // Nothing is expected to listen on a port just found free, so the connection is refused at
    // once and no timeout is involved.
    QUrl feed(QStringLiteral("http://127.0.0.1:%1/repos/vorn-app/vorn/releases").arg(freeLoopbackPort()));
    UpdateController updates(UpdateController::Options {prefsPath, QStringLiteral("1.0.0"), site, feed});
    updates.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return updates.lastError().has_value(); }));

    // The last row builds the same network error directly, to show that the words about the update
    // server are added by the check and not by the error class.
    const struct {
        const char* where;
        QString said;
        const char* expected;
    } lines[] = {
        {"the check", *updates.lastError(), "Could not connect to the update server: the connection was refused."},
        {"the check's state", updates.state().failureReason,
         "Could not connect to the update server: the connection was refused."},
        {"Vorn's own server", VORNTransportError(QNetworkReply::ConnectionRefusedError, {}).description(),
         "Could not connect to the server: the connection was refused."},
    };
    for (const auto& line : lines)
        EXPECT_EQ(line.said, QLatin1String(line.expected)) << line.where;
}

// A folder laid out as the development build lays it out (its Python runtime a
// link to the system's) released by scripts/release, then installed by the
// updater and its worker: the installed folder carries its own runtime.
TEST_F(UpdateControllerTest, aReleaseMadeByTheScriptCarriesItsRuntimeAndInstallsThroughTheWorker)
{
    const QString app = scratch.filePath(QStringLiteral("2.0.0"));
    signer.writeApp(app, QStringLiteral("2.0.0"), marker);
    const QString link = QDir(app).filePath(QStringLiteral("Contents/Resources/Python/cpython-3.11"));
    QDir().mkpath(QFileInfo(link).absolutePath());
    // The link leads out of the application folder, so an archive that kept it would depend on the
    // system's runtime.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr"), link));
    // An empty path would mean that the script made no archive, and the rest of the test would
    // have nothing to install.
    ASSERT_FALSE(signer.release(app, QStringLiteral("2.0.0"),
                                QDir(server.basePath()).filePath(QStringLiteral("releases/v2.0.0")))
                     .isEmpty());
    const auto updates = controller();
    updates->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return updates->confirmationUpdate().has_value(); }));
    EXPECT_TRUE(updates->confirmInstall(*updates->confirmationUpdate()));
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }, std::chrono::seconds(60)))
        << updates->lastError().value_or(QString()).toStdString();

    // The worker the application handed the swap to, its parent gone.
    UpdateInstaller::WorkerOptions options;
    // Limits how long the worker waits for a sign of the new version before it gives up.
    options.newInstanceWait = std::chrono::seconds(15);
    // The worker runs inside this process, so it is given a different process id; with the real
    // one it would be waiting for itself to end. By now the application has staged the new
    // version, and a result of 0 means the swap went through.
    EXPECT_EQ(UpdateInstaller::runWorker({qint32(::getpid()) + 100000, site.liveApp, site.stagedApp()}, options), 0);

    const QString runtime = QDir(site.liveApp).filePath(QStringLiteral("Contents/Resources/Python/cpython-3.11"));
    // A real folder here shows that the release step replaced the link with the runtime itself.
    EXPECT_FALSE(QFileInfo(runtime).isSymLink());
    // Starting the installed interpreter proves more than its presence: importing json needs its
    // standard library as well.
    QProcess python;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONHOME"), runtime);
    python.setProcessEnvironment(environment);
    python.start(QDir(runtime).filePath(QStringLiteral("bin/python3")),
                 {QStringLiteral("-I"), QStringLiteral("-c"),
                  QStringLiteral("import json, sys; print(json.dumps(sys.prefix))")});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The prefix is printed as JSON, hence the quotes, and must be the runtime in the installed
    // folder and not /usr.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("\"%1\"").arg(runtime));
}

// A release whose archive is named at a plain address says why it cannot be
// installed, not that it has no archive.
TEST_F(UpdateControllerTest, anArchiveAtAPlainAddressIsRefusedWithItsReason)
{
    for (const char* repo : {"file-scheme", "plain-http"}) {
        // A new controller for each feed starts without an error, so the second round cannot pass
        // on the message of the first.
        const auto updates = controller(repo);
        updates->checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return updates->lastError().has_value(); })) << repo;
        EXPECT_TRUE(updates->lastError()->contains(QStringLiteral("which is not an https address"))) << repo;
        EXPECT_FALSE(updates->confirmationUpdate()) << repo;
    }
}

// The pinned key must be the public half of the signing key, or the next
// release could never be verified by the one this makes.
TEST_F(UpdateControllerTest, theReleaseScriptRefusesAFolderThatPinsAnotherKey)
{
    // A second signer with its own home has a different key, and the folder it writes pins that
    // key.
    const ReleaseSigner other;
    const QString app = scratch.filePath(QStringLiteral("2.0.0"));
    other.writeApp(app, QStringLiteral("2.0.0"));
    const QString output = scratch.filePath(QStringLiteral("out"));
    QProcess script;
    // The script is called directly so that the signing home and the application folder can come
    // from different signers.
    script.start(QStringLiteral(VORN_SOURCE_DIR "/scripts/release"),
                 {QStringLiteral("--key"), ReleaseSigner::keyID(), QStringLiteral("--gnupg-home"), signer.home(),
                  QStringLiteral("--app"), app, QStringLiteral("--version"), QStringLiteral("2.0.0"), output});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_NE(script.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(script.readAllStandardError()).contains(QStringLiteral("pins another release key")));
    // The refusal comes before any output, so no half-made release is left behind.
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(UpdateControllerTest, switchingBackgroundDownloadsOffAbandonsTheRunningOneForGood)
{
    publish(QStringLiteral("2.0.0"));
    UpdatePrefs prefs;
    // With prompts allowed, a download that finished in spite of being abandoned would show itself
    // as an offer.
    prefs.autoNotify = true;
    const auto updates = controller("published", prefs);
    updates->backgroundCheck();
    // The switch has to be thrown while the download is still running, so the test waits for this
    // passing state and not for ready.
    ASSERT_TRUE(waitUntil([&] { return updates->state().kind == Kind::downloading; }));

    updates->setBackgroundDownload(false);

    // The state falls back before setBackgroundDownload() returns and keeps the update it found,
    // so the user can still install it.
    ASSERT_EQ(updates->state().kind, Kind::available);
    EXPECT_EQ(updates->state().update->version, QStringLiteral("2.0.0"));
    // Whatever the abandoned run still reports changes nothing.
    EXPECT_FALSE(waitUntil([&] { return updates->state().kind != Kind::available; }, std::chrono::seconds(3)));
    EXPECT_FALSE(updates->confirmationUpdate());
    EXPECT_FALSE(updates->lastError());
    // The choice is saved as well, so it also holds for controllers created later from the same
    // file.
    EXPECT_FALSE(UpdatePrefs::read(prefsPath).backgroundDownload);
}

}
