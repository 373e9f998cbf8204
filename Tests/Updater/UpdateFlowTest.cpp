#include "ReleaseSigner.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Config/InstanceLock.h"
#include "Updater/UpdateInstaller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The whole road: an installed 1.0.0 whose executable is the real application
// binary finds 2.0.0, made by scripts/release, on the feed, downloads,
// verifies and stages it, hands the swap to its own executable in worker mode
// and quits; the worker waits for it, swaps the folders, starts the new
// version, which reports its version, and sees it take the instance lock.
TEST(UpdateFlow, anInstalledVersionInstallsANewerSignedReleaseAndRestartsIntoIt)
{
    TempHome home;
    ReleaseSigner signer;
    QTemporaryDir install;
    QTemporaryDir scratch;
    DevServer server;
    const UpdateSite site = temporarySite(install.path(), signer);
    const QString marker = install.filePath(QStringLiteral("started"));

    // The installed folder: the application's own executable, with a manifest of its own.
    const QString liveExecutable = QDir(site.liveApp).filePath(QStringLiteral("Contents/MacOS/vorn"));
    QDir().mkpath(QFileInfo(liveExecutable).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"), liveExecutable));
    // Pinned in the installed folder as a keyed build pins it; that copy is the one trusted.
    const QString pinnedKey = QDir(site.liveApp).filePath(QStringLiteral("Contents/Resources/update-signing-key.gpg"));
    QDir().mkpath(QFileInfo(pinnedKey).absolutePath());
    ASSERT_TRUE(QFile::copy(signer.keyring(), pinnedKey));
    signer.release(site.liveApp, QStringLiteral("1.0.0"), scratch.filePath(QStringLiteral("installed")));

    // The release on the feed: a new version whose executable says which version started.
    const QString release = scratch.filePath(QStringLiteral("2.0.0"));
    signer.writeApp(release, QStringLiteral("2.0.0"), marker);
    const QString archive =
        signer.release(release, QStringLiteral("2.0.0"), QDir(server.basePath()).filePath(QStringLiteral("releases/v2.0.0")));
    ASSERT_TRUE(QFileInfo(archive).fileName().endsWith(QStringLiteral("-linux-%1.tar.gz").arg(QSysInfo::currentCpuArchitecture())));

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    app.start(QStringLiteral(VORN_UPDATER_FLOW_APP),
              {server.url(QStringLiteral("/repos/vorn-app/published/releases?per_page=20")).toString(),
               scratch.filePath(QStringLiteral("update-prefs.json")), site.liveApp, site.jobsFolder, pinnedKey,
               QStringLiteral("1.0.0")});
    ASSERT_TRUE(app.waitForFinished(60000));
    ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();

    ASSERT_TRUE(waitUntil([&] { return TestFiles::readText(marker).endsWith('\n'); }, std::chrono::seconds(30)));
    EXPECT_EQ(TestFiles::readText(marker), "2.0.0 \n");
    EXPECT_EQ(TestFiles::readText(QDir(site.liveApp).filePath(QStringLiteral("Contents/Resources/about.txt"))),
              "Vorn 2.0.0\n");
    EXPECT_TRUE(UpdateInstaller::waitForInstanceLock(InstanceLock::path(), std::chrono::seconds(5)));
    // The previous version waits beside it for the next start's clean-up.
    EXPECT_TRUE(QFileInfo(QDir(site.stagedApp()).filePath(QStringLiteral("Contents/MacOS/vorn"))).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(site.partialApp()));
}

}
