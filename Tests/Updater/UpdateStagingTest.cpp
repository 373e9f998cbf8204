/*
 * Runs `AppUpdater` against a local development server: releases are built and signed in temporary
 * folders, published below the server's base path, then downloaded, checked and staged beside a
 * live 1.0.0. `runUpdate` carries one update to its end and gathers callbacks and log messages
 * into a `RunRecord`, which the tests inspect. Tables of cases cover releases refused after a
 * request, feeds refused before one, the clean-up at launch and the parsing of archive listings.
 * The message handler and the TMPDIR variable that some tests replace belong to the whole process,
 * so runs must follow one another and each must restore what it changed.
 */
#include "ReleaseSigner.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Updater/AppUpdater.h"
#include "Updater/ArchiveListing.h"
#include "Updater/FolderInUse.h"
#include "Updater/UpdateManifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

using Kind = AppUpdater::Progress::Kind;

// What one run reported, filled in by the callbacks in `runUpdate`. A refused run is expected to
// set `error` and leave `ready` false; a successful one sets `ready` and leaves the error fields
// empty.
struct RunRecord {
    QList<Kind> stages;  // without the download percentages
    std::optional<UpdateError::Kind> error;
    QString errorText;
    QString errorDetail;
    QStringList log;  // the updater's warnings during the run
    bool ready = false;
};

// A Qt message handler is a plain function and cannot capture anything, so it reaches the current
// record through this pointer. It is null between runs.
QStringList* capturedLog = nullptr;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedLog)
        capturedLog->append(message);
}

// The announced size of a published asset: its file's.
qint64 sizeOf(const QUrl& url, const QString& basePath)
{
    // Takes the last two parts of the path: /releases/download/v2.0.0/a.tar.gz gives
    // v2.0.0/a.tar.gz, which is where `publish` puts the file below the releases folder.
    const QString tagAndName = url.path().section(u'/', -2);
    const QFileInfo file(QDir(basePath).filePath(QStringLiteral("releases/") + tagAndName));
    // An asset that was never published still needs a size within the accepted range, or the run
    // would be refused before it made the request that has to fail.
    return file.exists() ? file.size() : 1000;
}

// Runs one update to its end.
RunRecord runUpdate(const UpdateSite& site, const QUrl& archive, qint64 announcedSize, const QString& version)
{
    RunRecord record;
    // The target is set before the handler is installed and cleared only after the old handler is
    // back, so each message caught during the run has a list to go to.
    capturedLog = &record.log;
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    AppUpdater::Callbacks callbacks {
        [&](const AppUpdater::Progress& progress) {
            // The number of download reports varies from run to run; without them the list of
            // stages can be compared exactly.
            if (progress.kind != Kind::downloading)
                record.stages << progress.kind;
        },
        [&](const UpdateError& error) {
            record.error = error.kind();
            record.errorText = error.description();
            record.errorDetail = error.detail();
        },
        [&] { record.ready = true; }};
    // Nothing here deletes the updater. The `QPointer` turns null once the object is gone, and
    // that is the sign that the run is over, whether it succeeded or failed.
    QPointer<AppUpdater> updater = new AppUpdater(site, archive, announcedSize, version, true, callbacks);
    updater->start();
    EXPECT_TRUE(waitUntil([&] { return updater.isNull(); }, std::chrono::seconds(60)));
    qInstallMessageHandler(previous);
    // The log lives in the local record, so the pointer must not outlast this function.
    capturedLog = nullptr;
    return record;
}

// A live installation of 1.0.0 and a feed on the development server where tests publish releases.
class UpdateStaging : public testing::Test {
public:
    // Each test starts with 1.0.0 installed, and the site is made with `signer`, so releases made
    // by a different signer do not match the key this installation knows.
    UpdateStaging()
        : site(temporarySite(install.path(), signer))
    {
        signer.makeApp(site.liveApp, QStringLiteral("1.0.0"));
    }

    // Publishes `version`'s application folder under `tag`: released by
    // scripts/release with the key of `by`, or, when `change` spoils the
    // folder after its manifest was signed, packed and signed as it then stands.
    QUrl publish(const QString& tag, const QString& version, const std::function<void(const QString&)>& change = {},
                 const ReleaseSigner* by = nullptr,
                 ReleaseSigner::Program program = ReleaseSigner::Program::runs)
    {
        // The folder is named after the tag and not the version, which lets a test publish one
        // version under the tag of another.
        const QString app = scratch.filePath(tag + QStringLiteral("-app"));
        const ReleaseSigner& releaser = by ? *by : signer;
        releaser.writeApp(app, version, {}, program);
        const QString folder = QDir(server.basePath()).filePath(QStringLiteral("releases/") + tag);
        QString archive;
        // A release whose program is missing or does not run properly takes this manual way too,
        // even when there is no `change` to apply.
        if (change || program != ReleaseSigner::Program::runs) {
            // The order matters: the manifest is signed first, then the folder is spoiled, then
            // the result is packed and signed. The archive's signature therefore fits its content,
            // and only the checks on what is inside can refuse it.
            releaser.signManifest(app, version);
            if (change)
                change(app);
            archive = QDir(folder).filePath(
                QStringLiteral("Vorn-%1-linux-%2.tar.gz").arg(version, QSysInfo::currentCpuArchitecture()));
            releaser.repack(app, archive);
        } else {
            archive = releaser.release(app, version, folder);
        }
        // Only the file name goes into the address. The tag before it must match the folder the
        // archive was written to, because `sizeOf` finds the file again from these two parts.
        return server.url(QStringLiteral("/releases/download/%1/%2").arg(tag, QFileInfo(archive).fileName()));
    }

    RunRecord runPublished(const QUrl& archive, const QString& version)
    {
        // Announces the true size of the published file, so a refusal in these tests comes from
        // the fault under test and not from the size.
        return runUpdate(site, archive, sizeOf(archive, server.basePath()), version);
    }

    bool nothingStaged() const
    {
        // Looks for the partial folder as well as the finished one, so a run that stops halfway
        // through staging is noticed.
        return !QFileInfo::exists(site.stagedApp()) && !QFileInfo::exists(site.partialApp());
    }

    // Members are constructed in the order of declaration. `site` is built from `install` and
    // `signer` and must stay below both.
    ReleaseSigner signer;
    QTemporaryDir install;
    QTemporaryDir scratch;
    DevServer server;
    UpdateSite site;
};

TEST_F(UpdateStaging, aSignedReleaseIsUnpackedCheckedAndStagedBesideTheLiveFolder)
{
    const RunRecord record = runPublished(publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0")),
                                          QStringLiteral("2.0.0"));

    EXPECT_EQ(record.errorText, QString());
    EXPECT_TRUE(record.ready);
    // The whole list is compared, so a stage that is missing, repeated or out of order fails the
    // test.
    EXPECT_EQ(record.stages, (QList<Kind> {Kind::starting, Kind::verifying, Kind::staging, Kind::ready}));
    EXPECT_EQ(AppUpdater::stagedVersion(site), QStringLiteral("2.0.0"));
    EXPECT_EQ(TestFiles::readText(QDir(site.stagedApp()).filePath(QStringLiteral("Contents/MacOS/about.txt"))),
              "Vorn 2.0.0\n");
    EXPECT_FALSE(QFileInfo::exists(site.partialApp()));
    // Staging only prepares the new version: the live folder must still hold 1.0.0 when the run is
    // over.
    EXPECT_EQ(TestFiles::readText(QDir(site.liveApp).filePath(QStringLiteral("Contents/Resources/about.txt"))),
              "Vorn 1.0.0\n");
    EXPECT_TRUE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0"))));
}

// One release that must be refused. `publish` receives the running fixture because the table is
// built before any fixture exists; it prepares the release and returns the address to update from.
struct RefusedCase {
    const char* name;
    std::function<QUrl(UpdateStaging&)> publish;
    UpdateError::Kind error;
    const char* detail;  // a part of the error's detail (in the user's text, or for a signature only in the log)
};

const QString kFailedVerification =
    QStringLiteral("The downloaded update failed signature verification and was discarded: ");

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedReleases : public UpdateStaging, public testing::WithParamInterface<RefusedCase> {};

// Created at first use, when a case runs, and then kept until the program ends, so building the
// table does not have to make a second signer.
const ReleaseSigner& otherSigner()
{
    static const ReleaseSigner other;
    return other;
}

const RefusedCase refusedCases[] = {
    {"archive_changed_after_signing",
     [](UpdateStaging& t) {
         const QUrl url = t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"));
         QFile archive(QDir(t.server.basePath()).filePath(QStringLiteral("releases/v2.0.0/") + url.fileName()));
         EXPECT_TRUE(archive.open(QIODevice::Append));
         // The size is read only after this function returns and so includes these eight extra
         // bytes. The run then gets past the size limit, and the signature check has to find the
         // change.
         archive.write("tampered");
         return url;
     },
     UpdateError::Kind::signatureInvalid, "BAD signature"},
    {"signed_by_another_key",
     [](UpdateStaging& t) { return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), {}, &otherSigner()); },
     UpdateError::Kind::signatureInvalid, "No public key"},
    {"file_changed_after_the_manifest",
     [](UpdateStaging& t) {
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), [](const QString& app) {
             TestFiles::writeText(QDir(app).filePath(QStringLiteral("Contents/Resources/about.txt")), "changed\n");
         });
     },
     UpdateError::Kind::signatureInvalid, "Contents/Resources/about.txt was changed"},
    {"file_the_manifest_does_not_list",
     [](UpdateStaging& t) {
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), [](const QString& app) {
             TestFiles::writeText(QDir(app).filePath(QStringLiteral("Contents/MacOS/extra")), "#!/bin/sh\n");
         });
     },
     UpdateError::Kind::signatureInvalid, "Contents/MacOS/extra is not part of the release"},
    {"file_the_manifest_lists_is_missing",
     [](UpdateStaging& t) {
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), [](const QString& app) {
             QFile::remove(QDir(app).filePath(QStringLiteral("Contents/MacOS/about.txt")));
         });
     },
     UpdateError::Kind::signatureInvalid, "Contents/MacOS/about.txt is missing"},
    {"manifest_of_another_version",
     [](UpdateStaging& t) { return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("1.9.0")); },
     UpdateError::Kind::stageFailed, "its signed manifest is for version 1.9.0, not 2.0.0"},
    {"link_leading_out_of_the_folder",
     [](UpdateStaging& t) {
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), [&t](const QString& app) {
             // The link lies in Vorn/Contents, so its first two steps up reach the folder that
             // holds Vorn and the other two climb further still.
             QFile::link(QStringLiteral("../../../.."), QDir(app).filePath(QStringLiteral("Contents/escape")));
             // Signs again with the link in place, so the manifest belongs to the folder as it is
             // packed and the link is the only thing left to refuse.
             t.signer.signManifest(app, QStringLiteral("2.0.0"));
         });
     },
     UpdateError::Kind::stageFailed, "Vorn/Contents/escape links outside the application folder"},
    // Unpacking drops the top folder: this link would point at the live installation.
    {"link_into_the_live_installation",
     [](UpdateStaging& t) {
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), [](const QString& app) {
             // From Vorn/Contents two steps up reach the folder that holds Vorn, and the rest
             // leads down into Vorn/Contents again. Judged by the paths in the archive alone, the
             // link would seem to stay inside.
             QFile::link(QStringLiteral("../../Vorn/Contents"), QDir(app).filePath(QStringLiteral("Contents/live")));
         });
     },
     UpdateError::Kind::stageFailed, "Vorn/Contents/live links outside the application folder"},
    // Each link stays inside on paper; followed one through the other, the second leads out.
    {"chained_links_leading_out",
     [](UpdateStaging& t) {
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), [](const QString& app) {
             QFile::link(QStringLiteral("."), QDir(app).filePath(QStringLiteral("a")));
             // Read as text, a/a/a/.. is a/a and stays inside. On disk each a is the application
             // folder itself, so a/a/a is that folder too, and the last step leads to its parent.
             QFile::link(QStringLiteral("a/a/a/.."), QDir(app).filePath(QStringLiteral("b")));
         });
     },
     UpdateError::Kind::stageFailed, "the archive member b links outside the application folder"},
    {"program_missing",
     [](UpdateStaging& t) {
         // No `change` is passed; the program argument alone makes `publish` sign and pack this
         // release by hand. The same holds for the two cases below.
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), {}, nullptr,
                          ReleaseSigner::Program::missing);
     },
     UpdateError::Kind::stageFailed, "the release holds no program Contents/MacOS/vorn"},
    {"program_not_executable",
     [](UpdateStaging& t) {
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), {}, nullptr,
                          ReleaseSigner::Program::notExecutable);
     },
     UpdateError::Kind::stageFailed, "Contents/MacOS/vorn is not executable"},
    {"program_exits_at_once",
     [](UpdateStaging& t) {
         // The program is present here, so the refusal has to come from trying it out: it must run
         // and answer as the version that was asked for.
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), {}, nullptr,
                          ReleaseSigner::Program::silent);
     },
     UpdateError::Kind::stageFailed, "does not run as version 2.0.0"},
    // The signature's cap is our own, not something the release announced.
    {"signature_over_the_cap",
     [](UpdateStaging& t) {
         const QUrl archive = t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"));
         // Replaces the signature that `publish` made with 70000 bytes, above the limit of 65536.
         // The archive itself stays as it was released.
         TestFiles::writeText(QDir(t.server.basePath()).filePath(QStringLiteral("releases/v2.0.0/") +
                                                                  archive.fileName() + QStringLiteral(".sig")),
                              QByteArray(70000, 'x'));
         return archive;
     },
     UpdateError::Kind::downloadFailed, "larger than the 65536 bytes that Vorn accepts for a release signature"},
    {"missing_asset",
     [](UpdateStaging& t) { return t.server.url(QStringLiteral("/releases/download/v2.0.0/none.tar.gz")); },
     UpdateError::Kind::downloadFailed, "HTTP 404"},
};

TEST_P(RefusedReleases, endWithTheirErrorAndStageNothing)
{
    // The case works on this test's own fixture, so the release lands on the server and under the
    // key that belong to this run.
    const QUrl archive = GetParam().publish(*this);
    const RunRecord record = runPublished(archive, QStringLiteral("2.0.0"));

    EXPECT_FALSE(record.ready);
    // An empty optional is unequal to every error kind, so a run that ended without an error fails
    // here as well.
    EXPECT_EQ(record.error, GetParam().error);
    const QLatin1String detail(GetParam().detail);
    EXPECT_TRUE(record.errorDetail.contains(detail)) << record.errorDetail.toStdString();
    // What the check found is said, after the refusal's own words for a signature.
    EXPECT_TRUE(record.errorText.contains(detail)) << record.errorText.toStdString();
    if (GetParam().error == UpdateError::Kind::signatureInvalid) {
        EXPECT_TRUE(record.errorText.startsWith(kFailedVerification)) << record.errorText.toStdString();
    }
    EXPECT_TRUE(nothingStaged());
}

INSTANTIATE_TEST_SUITE_P(Releases, RefusedReleases, testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateStaging, anInstallFolderThisUserCannotWriteRefusesAtOnce)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    // The folder can still be read and entered, so the live version is visible, but nothing can be
    // created beside it.
    QFile::setPermissions(install.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const RunRecord record = runUpdate(site, server.url(QStringLiteral("/releases/download/v2.0.0/x.tar.gz")), 1000,
                                       QStringLiteral("2.0.0"));
    // Write permission returns before the checks, because the temporary folder could not remove
    // its content without it.
    QFile::setPermissions(install.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(record.error, UpdateError::Kind::notWritable);
    // No stage was reported and the server saw no request: the refusal comes before the download
    // begins, not when staging would first write.
    EXPECT_TRUE(record.stages.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

struct EarlyRefusalCase {
    const char* name;
    const char* address;  // {server} stands for the development server's address
    qint64 announcedSize;
    const char* detail;
};

void PrintTo(const EarlyRefusalCase& c, std::ostream* os) { *os << c.name; }

class EarlyRefusals : public UpdateStaging, public testing::WithParamInterface<EarlyRefusalCase> {};

// What the feed names is refused before any request: a scheme other than
// https (loopback http aside), and a size over the ceiling.
TEST_P(EarlyRefusals, askNothingOfTheNetworkAndWriteNothing)
{
    // The server's address ends in a slash and so does the placeholder's surrounding path begin
    // with one; the last character is cut off to avoid a double slash.
    const QString address = QString::fromLatin1(GetParam().address)
                                .replace(QStringLiteral("{server}"), server.url(QStringLiteral("/")).toString().chopped(1));
    const RunRecord record = runUpdate(site, QUrl(address), GetParam().announcedSize, QStringLiteral("2.0.0"));

    EXPECT_EQ(record.error, UpdateError::Kind::downloadFailed);
    EXPECT_TRUE(record.errorText.contains(QLatin1String(GetParam().detail))) << record.errorText.toStdString();
    // Not even the starting stage may be reported, which separates these refusals from a download
    // that began and then failed.
    EXPECT_TRUE(record.stages.isEmpty());
    for (const QJsonValue& request : server.requests())
        EXPECT_FALSE(request[QStringLiteral("path")].toString().startsWith(QStringLiteral("/releases/")));
    EXPECT_TRUE(nothingStaged());
}

// The sizes lie just outside the accepted range: 0 is one below the smallest, and (1 << 30) + 1 =
// 1073741825 is one byte above 1 GiB. The two cases about the scheme announce an acceptable 1000
// bytes, so only the address can be at fault. Names under .invalid are reserved and never resolve.
INSTANTIATE_TEST_SUITE_P(
    Addresses, EarlyRefusals,
    testing::Values(
        EarlyRefusalCase {"file_scheme", "file:///etc/passwd", 1000, "not an https address"},
        EarlyRefusalCase {"plain_http_elsewhere", "http://releases.vorn.invalid/Vorn.tar.gz", 1000, "not an https address"},
        EarlyRefusalCase {"larger_than_the_ceiling", "{server}/releases/download/v1.3.2/Vorn-1.3.2-linux-x86_64.tar.gz",
                          (qint64(1) << 30) + 1, "is not between 1 byte and 1 GiB"},
        EarlyRefusalCase {"no_size", "{server}/releases/download/v1.3.2/Vorn-1.3.2-linux-x86_64.tar.gz", 0,
                          "is not between"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply larger than the feed announced is cut off, with or without a
// length header, and leaves nothing in the temporary folder.
TEST_F(UpdateStaging, aDownloadLargerThanAnnouncedIsRefusedAndRemoved)
{
    // A temporary folder of its own, so other tests' runs do not show in it.
    QTemporaryDir temp;
    // An optional keeps a variable that was not set apart from one that was set to nothing, so the
    // end of the test can restore either state.
    const std::optional<QByteArray> savedTemp =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // With a length header the excess can be known before the content arrives. Without one, only
    // counting the received bytes can show that the limit of 100000 has been passed.
    for (const char* query : {"", "?length=none"}) {
        const QUrl url = server.url(QStringLiteral("/releases/download/v1.3.2/Vorn-1.3.2-linux-x86_64.tar.gz") +
                                    QLatin1String(query));
        const RunRecord record = runUpdate(site, url, 100000, QStringLiteral("1.3.2"));

        EXPECT_EQ(record.error, UpdateError::Kind::downloadFailed) << query;
        EXPECT_TRUE(record.errorText.contains(QStringLiteral("larger than the 100000 bytes the release announced")))
            << record.errorText.toStdString();
        // The folder belongs to this test alone, so whatever is found in it was left by the run.
        EXPECT_TRUE(QDir(temp.path()).isEmpty()) << QDir(temp.path()).entryList().join(u',').toStdString();
    }
    if (savedTemp)
        qputenv("TMPDIR", *savedTemp);
    else
        qunsetenv("TMPDIR");
}

// A run folder names its process: the next check removes those of ended
// processes (and unnamed ones) and leaves a live process's run alone.
TEST_F(UpdateStaging, theNextCheckRemovesWhatAKilledRunLeftBehind)
{
    // A real child process gives the test a process number that is certainly alive while the
    // clean-up looks at the folders.
    QProcess live;
    live.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(live.waitForStarted());
    const QDir temp = QDir::temp();
    // The number after the prefix names the process: this folder takes one that is 100000 above
    // the test's own, `running` takes that of the sleeping child, and `unnamed` has none that
    // could be read.
    const QString killed = temp.filePath(QStringLiteral("vorn-update-%1-a").arg(qint32(::getpid()) + 100000));
    const QString unnamed = temp.filePath(QStringLiteral("vorn-update-killed-run"));
    const QString running = temp.filePath(QStringLiteral("vorn-update-%1-b").arg(live.processId()));
    for (const QString& folder : {killed, unnamed, running})
        TestFiles::writeText(QDir(folder).filePath(QStringLiteral("Vorn-2.0.0.tar.gz")), "partial");

    runTask(AppUpdater::removeLeftoverRuns());

    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(unnamed));
    EXPECT_TRUE(QFileInfo::exists(running));
    live.kill();
    live.waitForFinished();
    // The clean-up leaves this folder alone on purpose, so the test has to remove it from the
    // shared temporary folder itself.
    QDir(running).removeRecursively();
}

TEST_F(UpdateStaging, aStagedFolderMatchesOnlyItsExactVersionAndUnchangedFiles)
{
    ASSERT_TRUE(runPublished(publish(QStringLiteral("v2.0.0-rc.1"), QStringLiteral("2.0.0-rc.1")),
                             QStringLiteral("2.0.0-rc.1"))
                    .ready);

    EXPECT_TRUE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0-rc.1"))));
    // Versions are compared as exact text: a different case in the suffix is a different version,
    // and so is 2.0.0 without the suffix.
    EXPECT_FALSE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0-RC.1"))));
    EXPECT_FALSE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0"))));
    // The manifest still names the right version after this, so the mismatch that follows can only
    // come from the changed file.
    TestFiles::writeText(QDir(site.stagedApp()).filePath(QStringLiteral("Contents/MacOS/vorn")), "#!/bin/sh\necho changed\n");
    EXPECT_FALSE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0-rc.1"))));

    runTask(AppUpdater::discardStaged(site));
    EXPECT_TRUE(nothingStaged());
}

// One state of the disk at launch. `staged` is the version in the staged folder, `keepPending` is
// passed on to the clean-up, and `kept` says whether the folder must survive it.
struct CleanupCase {
    const char* staged;
    bool keepPending;
    bool onTrial;  // an update's trial record lies beside the live folder
    bool kept;
};

void PrintTo(const CleanupCase& c, std::ostream* os)
{
    *os << c.staged << (c.keepPending ? " pending" : "") << (c.onTrial ? " on trial" : "");
}

class LaunchCleanup : public UpdateStaging, public testing::WithParamInterface<CleanupCase> {};

TEST_P(LaunchCleanup, keepsANewerStagedFolderWhileChecksAreOnAndThePreviousVersionDuringATrial)
{
    signer.makeApp(site.stagedApp(), QLatin1String(GetParam().staged));
    // Puts a leftover job file in place, so the later check that the jobs folder is gone has
    // something to prove.
    TestFiles::writeText(QDir(site.jobsFolder).filePath(QStringLiteral("app.vorn.updater.x.json")), "{}");
    // The record names the running 1.0.0 as the version on trial and 0.9.0 as the one before it,
    // which is the version staged in the trial cases.
    if (GetParam().onTrial)
        TestFiles::writeText(QDir(install.path()).filePath(QStringLiteral(".Vorn-update.trial")),
                             R"({"worker": 4242, "tried": "1.0.0", "previous": "0.9.0"})");

    AppUpdater::cleanupStaged(site, QStringLiteral("1.0.0"), GetParam().keepPending);

    // The jobs folder is checked without waiting, so it must be gone when the call returns. The
    // staged folder may disappear later, which is why its removal is waited for.
    EXPECT_FALSE(QFileInfo::exists(site.jobsFolder));
    const auto removed = [&] { return !QFileInfo::exists(site.stagedApp()); };
    // That a folder is kept can only be shown by giving the removal time to happen: half a second
    // passes, and the folder must still be there.
    if (GetParam().kept)
        EXPECT_FALSE(waitUntil(removed, std::chrono::milliseconds(500)));
    else
        EXPECT_TRUE(waitUntil(removed));
    EXPECT_TRUE(QFileInfo::exists(site.liveApp));
}

// The running version is 1.0.0 in each case. A staged 1.1.0 is newer and survives only with
// `keepPending`; 1.0.0 and 0.9.0 are not newer and go even then. During a trial 0.9.0 stays with
// either setting, because it is the version to return to.
INSTANTIATE_TEST_SUITE_P(Staged, LaunchCleanup,
                         testing::Values(CleanupCase {"1.1.0", true, false, true},
                                         CleanupCase {"1.1.0", false, false, false},
                                         CleanupCase {"1.0.0", true, false, false},
                                         CleanupCase {"0.9.0", true, false, false},
                                         CleanupCase {"0.9.0", true, true, true},
                                         CleanupCase {"0.9.0", false, true, true}));

// The kept previous version at the staged path may be running again: the
// launch housekeeping leaves it alone until no program runs from it, also
// when the installation is reached through a symbolic link.
TEST_F(UpdateStaging, launchHousekeepingKeepsAStagedFolderAProgramRunsFrom)
{
    signer.makeApp(site.stagedApp(), QStringLiteral("0.9.0"));
    const QString program = QDir(site.stagedApp()).filePath(QStringLiteral("Contents/MacOS/vorn"));
    // `QFile::copy` does not overwrite, so the old program has to go first. A real binary takes
    // its place because the process of a script runs from its interpreter, not from the staged
    // folder. The copy keeps the permissions and can be started.
    QFile::remove(program);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess running;
    running.start(program, {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QString linked = scratch.filePath(QStringLiteral("linked-install"));
    ASSERT_TRUE(QFile::link(install.path(), linked));

    // The second site names the same folders through the link. The running process is known by its
    // real path, so a plain comparison of path texts would miss it.
    for (const UpdateSite& seen : {site, temporarySite(linked, signer)}) {
        // Version 0.9.0 is older than the running 1.0.0 and would normally be removed. Both ways
        // of removing it are tried while the program runs, and neither may take it.
        AppUpdater::cleanupStaged(seen, QStringLiteral("1.0.0"), true);
        runTask(AppUpdater::discardStaged(seen));
        EXPECT_FALSE(waitUntil([&] { return !QFileInfo::exists(program); }, std::chrono::milliseconds(500)));
    }

    running.kill();
    running.waitForFinished();
    // The same call as before now removes the folder, which shows that the running program was the
    // only thing that held it back.
    AppUpdater::cleanupStaged(site, QStringLiteral("1.0.0"), true);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(site.stagedApp()); }));
    EXPECT_TRUE(QFileInfo::exists(site.liveApp));
}

TEST(FolderInUse, countsTheRunningProgramsOwnFolder)
{
    // The test program itself is running from this folder, so no extra process is needed for the
    // positive case.
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    EXPECT_TRUE(FolderInUse::byRunningProgram(own));
    QTemporaryDir empty;
    EXPECT_FALSE(FolderInUse::byRunningProgram(empty.path()));
}

// One archive listing and the outcome expected for it, which is either the name of the top folder
// or some words from the refusal.
struct ListingCase {
    const char* name;
    const char* listing;
    const char* verdict;  // the top folder, or a part of the refusal
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class ArchiveListings : public testing::TestWithParam<ListingCase> {};

// The entry for the top folder, placed before the lines of each case, so a case lists only the
// members it is about.
constexpr const char* kHead = "drwxr-xr-x 0/0 0 2026-01-01 00:00 \"Vorn/\"\n";

// The lines have the form of tar's verbose listing with quoted names. A name may itself contain an
// arrow, so the quotes and not the arrow must separate a link from its target. Symbolic links
// count from their own folder: ".." in Vorn/Contents ends at Vorn and is accepted, while in Vorn
// it ends above and is refused. Hard links count from the root of the archive. The escaped name
// holds two dots between newlines, which is one odd name and not a step up. A device shows two
// numbers where the size belongs and is already refused as unreadable.
const ListingCase listingCases[] = {
    {"files_folders_and_inner_links",
     "drwxr-xr-x 0/0 0 2026-01-01 00:00 \"Vorn/\"\n"
     "-rwxr-xr-x 1000/1000 12 2026-01-01 00:00 \"Vorn/Contents/MacOS/a -> b\"\n"
     "lrwxrwxrwx 0/0 0 2026-01-01 00:00 \"Vorn/Contents/MacOS/l\\\"nk\" -> \"../Resources/x y\"\n"
     "hrw-r--r-- 0/0 0 2026-01-01 00:00 \"Vorn/hard\" link to \"Vorn/Contents/MacOS/a -> b\"\n",
     "Vorn"},
    {"absolute_member", "-rw-r--r-- 0/0 1 2026-01-01 00:00 \"/etc/passwd\"\n", "lies outside"},
    {"dot_dot_member", "-rw-r--r-- 0/0 1 2026-01-01 00:00 \"Vorn/../x\"\n", "lies outside"},
    {"second_top_folder", "-rw-r--r-- 0/0 1 2026-01-01 00:00 \"Other/x\"\n", "lies outside"},
    {"link_out_of_the_folder", "lrwxrwxrwx 0/0 0 2026-01-01 00:00 \"Vorn/x\" -> \"../../etc\"\n", "links outside"},
    {"link_out_once_unpacked", "lrwxrwxrwx 0/0 0 2026-01-01 00:00 \"Vorn/Contents/live\" -> \"../../Vorn/Contents\"\n",
     "links outside"},
    {"link_to_the_parent_of_the_folder", "lrwxrwxrwx 0/0 0 2026-01-01 00:00 \"Vorn/up\" -> \"..\"\n", "links outside"},
    {"link_to_the_folder_itself", "lrwxrwxrwx 0/0 0 2026-01-01 00:00 \"Vorn/Contents/top\" -> \"..\"\n", "Vorn"},
    {"absolute_link", "lrwxrwxrwx 0/0 0 2026-01-01 00:00 \"Vorn/x\" -> \"/etc\"\n", "links outside"},
    {"hard_link_out", "hrw-r--r-- 0/0 0 2026-01-01 00:00 \"Vorn/x\" link to \"etc/passwd\"\n", "links outside"},
    {"escaped_newline_name", "-rw-r--r-- 0/0 1 2026-01-01 00:00 \"Vorn/a\\n..\\n/x\"\n", "Vorn"},
    {"device", "crw-r--r-- 0/0 1,3 2026-01-01 00:00 \"Vorn/null\"\n", "unreadable archive entry"},
    {"fifo", "prw-r--r-- 0/0 0 2026-01-01 00:00 \"Vorn/pipe\"\n", "is not a file, folder or link"},
};

TEST_P(ArchiveListings, admitOnlyMembersInsideOneFolder)
{
    QString verdict;
    // Reading the listing and checking its members can both refuse by throwing. Either refusal is
    // turned into text, so accepted and refused cases go through the same comparison.
    try {
        verdict = ArchiveListing::parse(QLatin1String(kHead) + QLatin1String(GetParam().listing)).checkedTopFolder();
    } catch (const VornError& error) {
        verdict = error.description();
    }
    EXPECT_TRUE(verdict.contains(QLatin1String(GetParam().verdict))) << verdict.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Members, ArchiveListings, testing::ValuesIn(listingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}
