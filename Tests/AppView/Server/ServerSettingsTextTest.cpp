// How the Server screen reads typed texts and compares storage, and how the
// data folder's paths are re-rooted: tables of inputs and answers.
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include "AppView/AppServices.h"
#include "AppView/Utils/ServerEndpointURL.h"
#include "AppView/Utils/ServerFolderMove.h"
#include "AppView/Utils/ServerSettingsText.h"

#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cerrno>

using namespace ServerSettingsText;

namespace {

// A section or key that is absent gives an undefined value instead of a crash, so a lost setting
// shows up as a failed comparison.
QJsonValue at(const QJsonObject& root, const char* section, const char* key)
{
    return root.value(QLatin1String(section)).toObject().value(QLatin1String(key));
}

}

TEST(ServerSettingsText, AliasesAreSplitTrimmedAndKeptOnceInOrder)
{
    // The first row splits into a, b, a, two blanks and b. Trimming and dropping the blanks and
    // repeats leaves a and b, in the order they first appeared. The comparison is case-sensitive,
    // so "A,a" keeps both spellings.
    const struct {
        QString text;
        QStringList aliases;
    } cases[] = {
        {"a, b ,a,, ,\tb", {"a", "b"}},
        {"", {}},
        {"A,a", {"A", "a"}},
        {" one.local , two.local ", {"one.local", "two.local"}},
        {"x\n", {"x\n"}},  // line breaks are not blanks here
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAliases(c.text), c.aliases) << c.text.toStdString();
}

TEST(ServerSettingsText, AudioUploadSizesMustBePositiveWithAnOptionalUnit)
{
    // Without a unit the number must be whole: "512" and "+3" pass but "1.5" does not. With a unit
    // a fraction is fine as long as a whole byte comes out, so "0.001KB" passes and "0.5B" does
    // not. "1e400GB" is too large for a double and is refused, as "infGB" is. Blanks around the
    // text are ignored, but one between the number and its unit is not.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"100MB", true}, {"1GB", true}, {"1.5gb", true}, {"0.001KB", true}, {"512", true}, {" 2TB\n", true},
        {"1B", true}, {"0.5B", false}, {"100 MB", false}, {"MB", false}, {"-1GB", false}, {"1.5", false},
        {"0", false}, {"", false}, {"infGB", false}, {"1e400GB", false}, {"12XB", false}, {"+3", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidAudioUploadSize(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(ServerSettingsText, PathsAndDirectoryListsNormaliseWithoutResolvingLinks)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(normalizedPath("~"), home);
    EXPECT_EQ(normalizedPath("~/models/"), home + "/models");
    // The clean-up works on the text alone: the double slash collapses, "." drops out and "c/.."
    // cancels. The disk is not asked, so the answer is the same whether or not these folders
    // exist.
    EXPECT_EQ(normalizedPath("/a//b/./c/../d"), "/a/b/d");
    // Only "~" by itself or before a slash stands for the home folder. Another user's home is left
    // as typed.
    EXPECT_EQ(normalizedPath("~other/x"), "~other/x");
    EXPECT_EQ(normalizedPath(""), "");

    // All three non-blank spellings come to the same folder, so one entry remains. Duplicates have
    // to be looked for after normalising, since the raw texts all differ.
    EXPECT_EQ(normalizedModelDirs({home + "/m", " ~/m/ ", "  ", home + "/m/."}), QStringList{home + "/m"});
    // The first appearance decides the place and nothing is sorted, because the order of the
    // directories counts as part of the setting.
    EXPECT_EQ(normalizedModelDirs({"/b", "/a", "/b"}), (QStringList{"/b", "/a"}));
    EXPECT_EQ(AppServices::cleanedModelDirs({"\n/x/ ", "/x", ""}), QStringList{"/x"});
}

TEST(ServerSettingsText, NumbersOfTheSettingsUseTheDecimalRule)
{
    // Whole values gain ".0", and other values print in their short form, 0.95 and not a long
    // binary expansion. Negative zero keeps its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1, "1.0"}, {2, "2.0"}, {0.95, "0.95"}, {1.05, "1.05"}, {0.7, "0.7"}, {0, "0.0"}, {-0.0, "-0.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(decimalText(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(ServerSettingsText, EveryInterfaceAddressesAreRecognisedInLists)
{
    // The text may be a comma-separated list, and one open address in it is enough. Blanks and
    // IPv6 brackets are removed before an item is compared.
    for (const char* exposed : {"0.0.0.0", "::", " [::] ", "127.0.0.1, 0.0.0.0"})
        EXPECT_TRUE(listensOnEveryInterface(exposed)) << exposed;
    // Items are compared whole: "::1" begins with "::" but is only the loopback address. An empty
    // text does not count as exposed.
    for (const char* local : {"127.0.0.1", "localhost", "::1", "", "10.0.0.2"})
        EXPECT_FALSE(listensOnEveryInterface(local)) << local;
}

TEST(ServerSettingsText, StorageDiffComparesNormalisedBaseAndOrderedDirectories)
{
    AppConfig config;
    config.basePath = "/data/vorn";
    config.modelDirs = {"/data/vorn/models", "/m2"};
    config.modelDir = "/data/vorn/models";
    // Rows that use this list keep the directories equal to the config, so what they report comes
    // from the base or from the baseline.
    const QStringList configured = config.modelDirs;
    // An empty baseline means the directories are compared with the config, otherwise the baseline
    // takes the config's place. "/srv/models" differs from the config yet counts as unchanged
    // against a baseline of "/srv/models", while the config's own list counts as changed against
    // it.
    const struct {
        const char* name;
        QString base;
        QStringList dirs;
        QStringList baseline;
        bool baseChanged, baseEmpty, dirsChanged;
    } cases[] = {
        {"same, other spelling", " /data/vorn/ ", {"/data/vorn/models/", " /m2", ""}, {}, false, false, false},
        {"reordered", "/data/vorn", {"/m2", "/data/vorn/models"}, {}, false, false, true},
        {"new base", "/data/other", configured, {}, true, false, false},
        {"emptied base", "  ", configured, {}, false, true, false},
        {"against the loaded baseline", "/data/vorn", {"/srv/models"}, {"/srv/models"}, false, false, false},
        {"baseline differs", "/data/vorn", configured, {"/srv/models"}, false, false, true},
    };
    for (const auto& c : cases) {
        const StorageDiff diff = storageDiff(c.base, c.dirs, c.baseline, config);
        // A blank base sets baseEmpty and leaves baseChanged false, so a caller must look at both
        // flags to tell an emptied field from an untouched one.
        EXPECT_EQ(diff.baseChanged, c.baseChanged) << c.name;
        EXPECT_EQ(diff.baseEmpty, c.baseEmpty) << c.name;
        EXPECT_EQ(diff.modelDirsChanged, c.dirsChanged) << c.name;
    }
}

TEST(AppServicesPaths, RelocateReRootsOnlyPathsUnderTheOldBase)
{
    const QString home = QDir::homePath();
    // The old base is "/a/b". A match has to end at a path separator, so "/a/bc" stays although it
    // begins with the same letters. Dots are resolved first: "/a/b/./cache/../logs" becomes
    // "/a/b/logs" and then "/new/logs".
    const struct {
        QString path, expected;
    } cases[] = {
        {"/a/b", "/new"},
        {"/a/b/", "/new"},
        {"/a/b/models", "/new/models"},
        {"/a/b/./cache/../logs", "/new/logs"},
        {"/a/bc", "/a/bc"},
        {"/x", "/x"},
        {"~/elsewhere", "~/elsewhere"},  // expanded for the comparison, returned as given
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppServices::relocate(c.path, "/a/b", "/new"), c.expected) << c.path.toStdString();
    // Here the tilde path does lie under the old base once it is expanded, so the result is an
    // absolute path on the new base and the tilde is gone.
    EXPECT_EQ(AppServices::relocate("~/.vorn/models", home + "/.vorn", "/new"), "/new/models");
}

TEST(AppServicesPaths, OrphanPathsAreRewrittenAndEveryOtherKeyKept)
{
    TempHome home;
    const QString file = home.file("settings.json");
    // The three sections with paths each mix in something that must survive: a directory outside
    // "/old", sibling keys, a section without paths and an unknown key at the top.
    TestFiles::writeText(file, R"({"model": {"model_dirs": ["/old/models", "/keep"], "model_dir": "/old/models", "other": 1},
        "cache": {"ssd_cache_dir": "/old/cache"}, "logging": {"log_dir": "/old/logs", "level": "x"},
        "server": {"port": 8000}, "unknown": [1, 2]})");
    // The file is rewritten in place, so the checks read it back from the disk.
    AppServices::relocateOrphanPaths(file, "/old", "/new");
    const QJsonObject root = TestFiles::readJsonObject(file);
    EXPECT_EQ(at(root, "model", "model_dirs").toArray(), (QJsonArray{"/new/models", "/keep"}));
    EXPECT_EQ(at(root, "model", "model_dir"), "/new/models");
    EXPECT_EQ(at(root, "model", "other"), 1);
    EXPECT_EQ(at(root, "cache", "ssd_cache_dir"), "/new/cache");
    EXPECT_EQ(at(root, "logging", "log_dir"), "/new/logs");
    EXPECT_EQ(at(root, "logging", "level"), "x");
    EXPECT_EQ(at(root, "server", "port"), 8000);
    EXPECT_EQ(root.value("unknown"), (QJsonArray{1, 2}));

    // A list at the top, a missing file: left alone. Not JSON: an error.
    TestFiles::writeText(file, "[1]");
    AppServices::relocateOrphanPaths(file, "/old", "/new");
    EXPECT_EQ(TestFiles::readText(file), "[1]");
    // The call must not create the file either, as an empty settings file would then appear where
    // there was none.
    AppServices::relocateOrphanPaths(home.file("missing.json"), "/old", "/new");
    EXPECT_FALSE(QFile::exists(home.file("missing.json")));
    TestFiles::writeText(file, "{");
    EXPECT_THROW(AppServices::relocateOrphanPaths(file, "/old", "/new"), VornError);
}

TEST(ServerFolderMove, ACrossDeviceMoveCopiesVerifiesAndRemovesTheSourceOrLeavesItWhole)
{
    TempHome home;
    const QString from = home.file("from");
    TestFiles::writeText(from + "/settings.json", "{}");
    TestFiles::writeText(from + "/models/m/config.json", "{\"a\": 1}");
    TestFiles::writeText(from + "/.hidden", "h");
    // The link's target is relative, so it names a folder inside whichever tree holds the link.
    QFile::link("models/m", from + "/link");
    // This stands in for the platform's rename and fails the way it does between two file systems:
    // -1 with errno set to EXDEV. The copying path can thus be tested inside one temporary folder.
    const auto crossDevice = [](const QByteArray&, const QByteArray&) {
        errno = EXDEV;
        return -1;
    };

    ServerFolderMove::move(from, home.file("to"), crossDevice);
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(TestFiles::readText(home.file("to/models/m/config.json")), "{\"a\": 1}");
    EXPECT_EQ(TestFiles::readText(home.file("to/.hidden")), "h");
    // symLinkTarget() gives an absolute path, so this shows the link now leads into the new tree.
    // A link tied to the old location would point at a folder that has been removed.
    EXPECT_EQ(QFileInfo(home.file("to/link")).symLinkTarget(), home.file("to/models/m"));

    // A copy that cannot be made (the target's parent is a file) leaves the source whole and no half copy.
    TestFiles::writeText(home.file("blocker"), "x");
    // The folder moved above is now the source. "blocker" is a plain file, so no folder can be
    // made inside it and the copy fails.
    EXPECT_THROW(ServerFolderMove::move(home.file("to"), home.file("blocker/inside"), crossDevice), VornError);
    EXPECT_TRUE(QFileInfo::exists(home.file("to/models/m/config.json")));
    EXPECT_FALSE(QFileInfo::exists(home.file("blocker/inside")));

    // Any other failure of the rename is reported as the platform's reason.
    const auto denied = [](const QByteArray&, const QByteArray&) {
        errno = EACCES;
        return -1;
    };
    try {
        ServerFolderMove::move(home.file("to"), home.file("again"), denied);
        // Reached only when the move returns without throwing. Without this line the catch block
        // would be skipped and the test would pass having checked nothing.
        ADD_FAILURE() << "no error";
    } catch (const VornError& error) {
        EXPECT_EQ(error.description(), QString::fromLocal8Bit(strerror(EACCES)));
    }
}

TEST(ServerEndpointURL, AddressesForOutsideClientsBracketIPv6AndEscapeZones)
{
    // An IPv6 host gets one pair of brackets, whether or not it was typed with them, so that its
    // colons are not taken for the port's. The zone's percent sign becomes "%25", as a bare one
    // would start an escape in a URL. An empty path adds no slash, while "health" is given one.
    const struct {
        QString host;
        qint64 port;
        QString path;
        QString url;
    } cases[] = {
        {"127.0.0.1", 8000, "/v1", "http://127.0.0.1:8000/v1"},
        {"127.0.0.1", 8000, "", "http://127.0.0.1:8000"},
        {"127.0.0.1", 8000, "health", "http://127.0.0.1:8000/health"},
        {"::1", 8000, "/v1", "http://[::1]:8000/v1"},
        {"[::1]", 8000, "/v1", "http://[::1]:8000/v1"},
        {"  ::1 \n", 8000, "/metrics", "http://[::1]:8000/metrics"},
        {"fe80::1%en0", 8000, "/health", "http://[fe80::1%25en0]:8000/health"},
        {"studio.local", 12345, "/v1", "http://studio.local:12345/v1"},
        {"bad host", 8000, "v1", "http://bad host:8000v1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverEndpointURL(c.host, c.port, c.path), c.url) << c.host.toStdString();
}
