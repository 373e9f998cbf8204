/*
 * Takes a settings file that a real DevServer wrote through AppConfig's load, edit and save, and
 * checks that only the edited keys change. The file is parsed first as the reference, and the
 * server is stopped before the save. VORN_BASE_PATH then points the configuration at the same
 * folder. A second server started there shows that the merged file is still usable.
 */
#include "Config/AppConfig.h"

#include "Config/JsonText.h"
#include "Support/DevServer.h"
#include "Support/TempHome.h"
#include "TestFiles.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace TestFiles;

// Asks the stat program for the octal permission bits, so 0600 comes back as "600" without a
// leading zero. If stat cannot run, the result is empty and the comparison in the test fails.
QString statMode(const QString& path)
{
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path});
    stat.waitForFinished(10000);
    return QString::fromUtf8(stat.readAllStandardOutput()).trimmed();
}

// The file the server writes survives the application's merge: every section
// and key it owns is kept, the file stays private, and the server reads the
// merged file back.
TEST(AppConfigWithDevServer, saveKeepsEverySectionTheServerWrote)
{
    TempHome home;
    DevServer first;   // owns the base folder; stopped, but kept for its files
    const QString base = first.basePath();
    const QCborMap written = readJson(first.settingsPath());
    first.stop();
    ASSERT_TRUE(written.contains(QStringLiteral("cache")));
    ASSERT_TRUE(written.contains(QStringLiteral("logging")));

    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    AppConfig config = AppConfig::load();
    config.port = 9123;
    config.apiKey = QStringLiteral("merged-key");
    config.setModelDirs({base + QStringLiteral("/models"), QStringLiteral("/srv/models")});
    config.save();

    const QString file = base + QStringLiteral("/settings.json");
    const QCborMap merged = readJson(file);

    // The key lists are compared in order, so a lost, added or moved section fails here.
    EXPECT_EQ(merged.keys(), written.keys());
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const QString name = it.key().toString();
        QCborMap expected = it.value().toMap();
        if (name == QStringLiteral("server"))
            expected[QStringLiteral("port")] = 9123;
        else if (name == QStringLiteral("auth"))
            expected[QStringLiteral("api_key")] = QStringLiteral("merged-key");
        else if (name == QStringLiteral("model"))
            expected[QStringLiteral("model_dirs")] = QCborArray{base + QStringLiteral("/models"), QStringLiteral("/srv/models")};
        // toMap() gives an empty map for a value that is no map, so two different plain values
        // would compare equal that way; they are compared directly instead.
        if (it.value().isMap()) {
            EXPECT_EQ(merged.value(name).toMap(), expected) << name.toStdString();
        } else {
            EXPECT_EQ(merged.value(name), it.value()) << name.toStdString();
        }
    }
    EXPECT_EQ(statMode(file), QStringLiteral("600"));

    DevServer again(DevServer::Options{.basePath = base});
    EXPECT_TRUE(again.isRunning());
    EXPECT_EQ(AppConfig::readSettings(base).apiKey, QStringLiteral("merged-key"));
    EXPECT_EQ(statMode(file), QStringLiteral("600"));
}

}
