#include "ReleaseSigner.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Updater/AppUpdater.h"
#include "Updater/ArchiveListing.h"
#include "Updater/UpdateManifest.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

using Kind = AppUpdater::Progress::Kind;

struct RunRecord {
    QList<Kind> stages;  // without the download percentages
    std::optional<UpdateError::Kind> error;
    QString errorText;
    bool ready = false;
};

// Runs one update to its end.
RunRecord runUpdate(const UpdateSite& site, const QUrl& archive, const QString& version)
{
    RunRecord record;
    AppUpdater::Callbacks callbacks {
        [&](const AppUpdater::Progress& progress) {
            if (progress.kind != Kind::downloading)
                record.stages << progress.kind;
        },
        [&](const UpdateError& error) {
            record.error = error.kind();
            record.errorText = error.description();
        },
        [&] { record.ready = true; }};
    QPointer<AppUpdater> updater = new AppUpdater(site, archive, version, true, callbacks);
    updater->start();
    EXPECT_TRUE(waitUntil([&] { return updater.isNull(); }, std::chrono::seconds(60)));
    return record;
}

// A live installation of 1.0.0 and a feed on the development server where tests publish releases.
class UpdateStaging : public testing::Test {
public:
    UpdateStaging()
        : site(temporarySite(install.path(), signer))
    {
        signer.makeApp(site.liveApp, QStringLiteral("1.0.0"));
    }

    // Builds `version`'s application folder, lets `change` spoil it, and
    // publishes its archive under `tag` signed by `by`.
    QUrl publish(const QString& tag, const QString& version, const std::function<void(const QString&)>& change = {},
                 const ReleaseSigner* by = nullptr)
    {
        const QString app = scratch.filePath(tag + QStringLiteral("-app"));
        signer.makeApp(app, version);
        if (change)
            change(app);
        const QString name = QStringLiteral("Vorn-%1-linux-x86_64.tar.gz").arg(version);
        const QString folder = QDir(server.basePath()).filePath(QStringLiteral("releases/") + tag);
        QDir().mkpath(folder);
        const QString archive = QDir(folder).filePath(name);
        signer.archive(app, archive);
        (by ? *by : signer).sign(archive);
        return server.url(QStringLiteral("/releases/download/%1/%2").arg(tag, name));
    }

    bool nothingStaged() const
    {
        return !QFileInfo::exists(site.stagedApp()) && !QFileInfo::exists(site.partialApp());
    }

    ReleaseSigner signer;
    QTemporaryDir install;
    QTemporaryDir scratch;
    DevServer server;
    UpdateSite site;
};

TEST_F(UpdateStaging, aSignedReleaseIsUnpackedCheckedAndStagedBesideTheLiveFolder)
{
    const RunRecord record = runUpdate(site, publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0")),
                                       QStringLiteral("2.0.0"));

    EXPECT_EQ(record.errorText, QString());
    EXPECT_TRUE(record.ready);
    EXPECT_EQ(record.stages, (QList<Kind> {Kind::starting, Kind::verifying, Kind::staging, Kind::ready}));
    EXPECT_EQ(AppUpdater::stagedVersion(site), QStringLiteral("2.0.0"));
    EXPECT_EQ(TestFiles::readText(QDir(site.stagedApp()).filePath(QStringLiteral("Contents/MacOS/about.txt"))),
              "Vorn 2.0.0\n");
    EXPECT_FALSE(QFileInfo::exists(site.partialApp()));
    EXPECT_EQ(TestFiles::readText(QDir(site.liveApp).filePath(QStringLiteral("Contents/Resources/about.txt"))),
              "Vorn 1.0.0\n");
    EXPECT_TRUE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0"))));
}

struct RefusedCase {
    const char* name;
    std::function<QUrl(UpdateStaging&)> publish;
    UpdateError::Kind error;
    const char* detail;  // a part of the user's text
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedReleases : public UpdateStaging, public testing::WithParamInterface<RefusedCase> {};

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
     UpdateError::Kind::signatureInvalid, "holds version 1.9.0, not 2.0.0"},
    {"link_leading_out_of_the_folder",
     [](UpdateStaging& t) {
         return t.publish(QStringLiteral("v2.0.0"), QStringLiteral("2.0.0"), [&t](const QString& app) {
             QFile::link(QStringLiteral("../../../.."), QDir(app).filePath(QStringLiteral("Contents/escape")));
             t.signer.signManifest(app, QStringLiteral("2.0.0"));
         });
     },
     UpdateError::Kind::stageFailed, "Vorn/Contents/escape links outside the application folder"},
    {"missing_asset",
     [](UpdateStaging& t) { return t.server.url(QStringLiteral("/releases/download/v2.0.0/none.tar.gz")); },
     UpdateError::Kind::downloadFailed, "Download failed: HTTP 404"},
};

TEST_P(RefusedReleases, endWithTheirErrorAndStageNothing)
{
    const QUrl archive = GetParam().publish(*this);
    const RunRecord record = runUpdate(site, archive, QStringLiteral("2.0.0"));

    EXPECT_FALSE(record.ready);
    EXPECT_EQ(record.error, GetParam().error);
    EXPECT_TRUE(record.errorText.contains(QLatin1String(GetParam().detail))) << record.errorText.toStdString();
    EXPECT_TRUE(nothingStaged());
}

INSTANTIATE_TEST_SUITE_P(Releases, RefusedReleases, testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateStaging, anInstallFolderThisUserCannotWriteRefusesAtOnce)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    QFile::setPermissions(install.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const RunRecord record = runUpdate(site, server.url(QStringLiteral("/releases/download/v2.0.0/x.tar.gz")),
                                       QStringLiteral("2.0.0"));
    QFile::setPermissions(install.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(record.error, UpdateError::Kind::notWritable);
    EXPECT_TRUE(record.stages.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateStaging, aStagedFolderMatchesOnlyItsExactVersionAndUnchangedFiles)
{
    ASSERT_TRUE(runUpdate(site, publish(QStringLiteral("v2.0.0-rc.1"), QStringLiteral("2.0.0-rc.1")),
                          QStringLiteral("2.0.0-rc.1"))
                    .ready);

    EXPECT_TRUE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0-rc.1"))));
    EXPECT_FALSE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0-RC.1"))));
    EXPECT_FALSE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0"))));
    TestFiles::writeText(QDir(site.stagedApp()).filePath(QStringLiteral("Contents/MacOS/vorn")), "#!/bin/sh\necho changed\n");
    EXPECT_FALSE(runTask(AppUpdater::stagedBundleMatches(site, QStringLiteral("2.0.0-rc.1"))));

    runTask(AppUpdater::discardStaged(site));
    EXPECT_TRUE(nothingStaged());
}

struct CleanupCase {
    const char* staged;
    bool keepPending;
    bool kept;
};

class LaunchCleanup : public UpdateStaging, public testing::WithParamInterface<CleanupCase> {};

TEST_P(LaunchCleanup, keepsOnlyANewerStagedFolderWhileChecksAreOn)
{
    signer.makeApp(site.stagedApp(), QLatin1String(GetParam().staged));
    TestFiles::writeText(QDir(site.jobsFolder).filePath(QStringLiteral("app.vorn.updater.x.json")), "{}");

    AppUpdater::cleanupStaged(site, QStringLiteral("1.0.0"), GetParam().keepPending);

    EXPECT_FALSE(QFileInfo::exists(site.jobsFolder));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(site.stagedApp()) == GetParam().kept; }));
    EXPECT_TRUE(QFileInfo::exists(site.liveApp));
}

INSTANTIATE_TEST_SUITE_P(Staged, LaunchCleanup,
                         testing::Values(CleanupCase {"1.1.0", true, true}, CleanupCase {"1.1.0", false, false},
                                         CleanupCase {"1.0.0", true, false}, CleanupCase {"0.9.0", true, false}));

struct ListingCase {
    const char* name;
    const char* listing;
    const char* verdict;  // the top folder, or a part of the refusal
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class ArchiveListings : public testing::TestWithParam<ListingCase> {};

constexpr const char* kHead = "drwxr-xr-x 0/0 0 2026-01-01 00:00 \"Vorn/\"\n";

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
    {"absolute_link", "lrwxrwxrwx 0/0 0 2026-01-01 00:00 \"Vorn/x\" -> \"/etc\"\n", "links outside"},
    {"hard_link_out", "hrw-r--r-- 0/0 0 2026-01-01 00:00 \"Vorn/x\" link to \"etc/passwd\"\n", "links outside"},
    {"escaped_newline_name", "-rw-r--r-- 0/0 1 2026-01-01 00:00 \"Vorn/a\\n..\\n/x\"\n", "Vorn"},
    {"device", "crw-r--r-- 0/0 1,3 2026-01-01 00:00 \"Vorn/null\"\n", "unreadable archive entry"},
    {"fifo", "prw-r--r-- 0/0 0 2026-01-01 00:00 \"Vorn/pipe\"\n", "is not a file, folder or link"},
};

TEST_P(ArchiveListings, admitOnlyMembersInsideOneFolder)
{
    QString verdict;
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
