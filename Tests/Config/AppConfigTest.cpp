/*
 * Checks how AppConfig finds its base folder, overlays settings.json and the environment on its
 * defaults, and writes the file back without losing keys it does not own. The table-driven suites
 * pair an input with an expected value, and their test bodies build the files and variables from
 * the table row. The save tests share a fixture that supplies a folder, a settings path and a
 * sample configuration. Tests that touch files or variables first create a TempHome and derive
 * their paths from it. The last suites cover pure text rules for hosts and model folders.
 */
#include "Config/AppConfig.h"

#include "Config/JsonText.h"
#include "Server/ServerTestSupport.h"
#include "Shared/VornError.h"
#include "Support/TempHome.h"
#include "TestFiles.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace TestFiles;

// ---- base path ----

struct BasePathCase {
    const char* name;
    // std::nullopt and an empty value are different cases: the table has rows for both, and both
    // must fall through to the pointer file.
    std::optional<QByteArray> env;
    // Raw bytes of the pointer file, so a row can hold invalid UTF-8; with std::nullopt the file
    // is not written.
    std::optional<QByteArray> pointer;
    QString expected;   // "~" stands for the home folder
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay beside the struct;
// failures then show the case name instead of raw bytes.
void PrintTo(const BasePathCase& c, std::ostream* os) { *os << c.name; }

class AppConfigBasePath : public ::testing::TestWithParam<BasePathCase> {};

// Each row is checked twice, through currentBasePath() and through defaults(), whose model folder
// must be derived from the same base path.
TEST_P(AppConfigBasePath, followsEnvironmentThenPointerThenDefault)
{
    const BasePathCase& c = GetParam();
    TempHome home;
    home.setEnv("VORN_BASE_PATH", c.env);
    if (c.pointer)
        writeText(home.dataHome() + QStringLiteral("/Vorn/base-path"), *c.pointer);

    // The home folder is known only once TempHome exists, so the placeholder is filled in here and
    // not in the table.
    QString expected = c.expected;
    expected.replace(QLatin1Char('~'), home.path());
    EXPECT_EQ(AppConfig::currentBasePath(), expected);
    const AppConfig defaults = AppConfig::defaults();
    EXPECT_EQ(defaults.basePath, expected);
    EXPECT_EQ(defaults.modelDir, expected + QStringLiteral("/models"));
    EXPECT_EQ(defaults.modelDirs, QStringList{defaults.modelDir});
}

// In envStandardised the doubled slash collapses, "." disappears and "b/.." cancels out, so
// "/srv//a/./b/../c" becomes "/srv/a/c", and the pointer "/p" loses to the environment. Pointer
// text is trimmed before "~" is expanded: "  ~/x\n" gives "~/x". A pointer that is blank or not
// valid UTF-8 counts as absent; "\xc3" opens a two-byte sequence that never ends.
INSTANTIATE_TEST_SUITE_P(Cases, AppConfigBasePath, ::testing::Values(
    BasePathCase{"defaultFolder", std::nullopt, std::nullopt, "~/.vorn"},
    BasePathCase{"envTildeTrailingSlash", QByteArray("~/data/"), std::nullopt, "~/data"},
    BasePathCase{"envStandardised", QByteArray("/srv//a/./b/../c"), QByteArray("/p\n"), "/srv/a/c"},
    BasePathCase{"emptyEnvIgnored", QByteArray(), QByteArray("  ~/x\n"), "~/x"},
    BasePathCase{"blankPointerIgnored", std::nullopt, QByteArray("  \n"), "~/.vorn"},
    BasePathCase{"pointerNotUtf8Ignored", std::nullopt, QByteArray("/p\xff\n"), "~/.vorn"},
    BasePathCase{"pointerCutOffUtf8Ignored", std::nullopt, QByteArray("/p\xc3"), "~/.vorn"}),
    [](const auto& info) { return std::string(info.param.name); });

// persistBasePath() updates the pointer file and the variable of the running process together, and
// an empty path clears both.
TEST(AppConfigPointer, persistWritesAndRemovesThePointerFile)
{
    TempHome home;
    const QString pointer = home.dataHome() + QStringLiteral("/Vorn/base-path");
    AppConfig::persistBasePath(QStringLiteral(" ~/moved"));
    EXPECT_EQ(readText(pointer), QByteArray(" ~/moved\n"));   // written as given
    EXPECT_EQ(qgetenv("VORN_BASE_PATH"), QByteArray(" ~/moved"));
    // The variable would win over the pointer, so it has to go before the next check can show that
    // the file is read, with the leading space trimmed and "~" expanded.
    qunsetenv("VORN_BASE_PATH");
    EXPECT_EQ(AppConfig::currentBasePath(), home.path() + QStringLiteral("/moved"));

    AppConfig::persistBasePath(QString());
    EXPECT_FALSE(QFile::exists(pointer));
    EXPECT_FALSE(qEnvironmentVariableIsSet("VORN_BASE_PATH"));
    EXPECT_NO_THROW(AppConfig::writeBootstrapBasePath(std::nullopt));   // nothing left to remove
}

TEST(AppConfigSupportFolder, isTheUsersDataFolderAndPrivate)
{
    TempHome home;
    const QString folder = AppConfig::appSupportURL();
    EXPECT_EQ(folder, home.dataHome() + QStringLiteral("/Vorn"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(mode(folder), 0700u);
}

// ---- load ----

struct LoadCase {
    const char* name;
    QByteArray file;   // empty: no settings.json
    // Variables set before loading; their values outrank those in the file when they are usable.
    std::vector<std::pair<const char*, QByteArray>> env;
    AppConfig expected;   // basePath, and model folders left empty, take the defaults
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Builds an expected value from the fields that the cases vary. basePath is not set here, so the
// caller fills it in.
AppConfig config(QString bind, qint64 port, bool autoStart = true, std::optional<QString> key = std::nullopt,
                 QStringList dirs = {}, QString hf = {})
{
    AppConfig c;
    c.bindAddress = std::move(bind);
    c.port = port;
    c.autoStartOnLaunch = autoStart;
    c.apiKey = std::move(key);
    c.modelDirs = dirs;
    // value(0) gives an empty string for an empty list, so no folders means both model fields are
    // empty, which the load test replaces with the defaults.
    c.modelDir = dirs.value(0);
    c.hfEndpoint = std::move(hf);
    return c;
}

class AppConfigLoad : public ::testing::TestWithParam<LoadCase> {};

// Writes the case's file and variables into a fresh home, then compares the loaded value with the
// expected one.
TEST_P(AppConfigLoad, overlaysFileAndEnvironmentOnDefaults)
{
    const LoadCase& c = GetParam();
    TempHome home;
    const QString base = home.path() + QStringLiteral("/.vorn");
    if (!c.file.isEmpty())
        writeText(base + QStringLiteral("/settings.json"), c.file);
    for (const auto& [name, value] : c.env)
        home.setEnv(name, value);

    AppConfig expected = c.expected;
    expected.basePath = base;
    // The default model folder lies under the temporary home, so it cannot be written in the
    // table.
    if (expected.modelDirs.isEmpty()) {
        expected.modelDir = base + QStringLiteral("/models");
        expected.modelDirs = {expected.modelDir};
    }
    // An existing file counts even when its content is unusable, as in the notJsonGivesDefaults
    // row.
    EXPECT_EQ(AppConfig::hasExistingConfig(), !c.file.isEmpty());
    const AppConfig loaded = AppConfig::load();
    // The single-field checks make a failure name the field; the whole comparison at the end
    // catches a difference outside them.
    EXPECT_EQ(loaded.bindAddress, expected.bindAddress);
    EXPECT_EQ(loaded.port, expected.port);
    EXPECT_EQ(loaded.autoStartOnLaunch, expected.autoStartOnLaunch);
    EXPECT_EQ(loaded.apiKey, expected.apiKey);
    EXPECT_EQ(loaded.modelDirs, expected.modelDirs);
    EXPECT_EQ(loaded.modelDir, expected.modelDir);
    EXPECT_EQ(loaded.hfEndpoint, expected.hfEndpoint);
    EXPECT_EQ(loaded, expected);
}

// "host" wins over "bind_address" unless it is no string, and "model_dirs" wins over "model_dir"
// unless all its entries are blank. One entry of a wrong type discards the whole list, so ["/a",3]
// gives the default folder. An empty host is kept, while an empty key means no key. A port
// variable must be a whole number with nothing after it: "+8080" reads as 8080, but "80a" and
// "8080\n" leave 9001 from the file. There is no check for a valid port range, so -5 is taken;
// twenty nines overflow 64 bits and are ignored.
INSTANTIATE_TEST_SUITE_P(Cases, AppConfigLoad, ::testing::Values(
    LoadCase{"noFile", {}, {}, config("127.0.0.1", 8000)},
    LoadCase{"fullFile",
             R"({"server":{"host":"::1","bind_address":"0.0.0.0","port":9001,"auto_start_on_launch":false},
                 "auth":{"api_key":"k1"},"model":{"model_dirs":["/a","/b"],"model_dir":"/z"},
                 "huggingface":{"endpoint":"https://hf.example"}})",
             {}, config("::1", 9001, false, QStringLiteral("k1"), {"/a", "/b"}, "https://hf.example")},
    LoadCase{"bindAddressWhenNoHost", R"({"server":{"bind_address":"0.0.0.0","host":7}})", {}, config("0.0.0.0", 8000)},
    LoadCase{"emptyHostAndKey", R"({"server":{"host":""},"auth":{"api_key":""}})", {}, config("", 8000)},
    LoadCase{"blankDirsFallBackToModelDir", R"({"model":{"model_dirs":["  ",""],"model_dir":"/m"}})", {},
             config("127.0.0.1", 8000, true, std::nullopt, {"/m"})},
    LoadCase{"emptyModelDirKeepsDefault", R"({"model":{"model_dir":""}})", {}, config("127.0.0.1", 8000)},
    LoadCase{"dirsKeptUntrimmed", R"({"model":{"model_dirs":[" /a","\n","/b"]}})", {},
             config("127.0.0.1", 8000, true, std::nullopt, {" /a", "/b"})},
    LoadCase{"wrongTypesIgnored",
             R"({"server":{"port":"8080","auto_start_on_launch":1},"auth":[],"model":{"model_dirs":["/a",3]},"huggingface":{"endpoint":null}})",
             {}, config("127.0.0.1", 8000)},
    LoadCase{"wholeRealPortReads", R"({"server":{"port":8100.0}})", {}, config("127.0.0.1", 8100)},
    LoadCase{"notJsonGivesDefaults", "{server:", {}, config("127.0.0.1", 8000)},
    LoadCase{"arrayGivesDefaults", "[1,2]", {}, config("127.0.0.1", 8000)},
    LoadCase{"environmentWins", R"({"server":{"host":"h","port":9001},"auth":{"api_key":"file"}})",
             {{"VORN_HOST", "10.0.0.2"}, {"VORN_PORT", "+8080"}, {"VORN_API_KEY", "env"}},
             config("10.0.0.2", 8080, true, QStringLiteral("env"))},
    LoadCase{"badOrEmptyEnvironmentIgnored", R"({"server":{"host":"h","port":9001},"auth":{"api_key":"file"}})",
             {{"VORN_HOST", ""}, {"VORN_PORT", "80a"}, {"VORN_API_KEY", ""}},
             config("h", 9001, true, QStringLiteral("file"))},
    LoadCase{"portWithSpaceIgnored", R"({"server":{"host":"h","port":9001},"auth":{"api_key":"file"}})",
             {{"VORN_PORT", "8080\n"}},
             config("h", 9001, true, QStringLiteral("file"))},
    LoadCase{"negativePortTaken", {}, {{"VORN_PORT", "-5"}}, config("127.0.0.1", -5)},
    LoadCase{"portOutOfRangeIgnored", {}, {{"VORN_PORT", "99999999999999999999"}}, config("127.0.0.1", 8000)}),
    [](const auto& info) { return std::string(info.param.name); });

// readSettings() treats a missing file as empty settings but throws for one it cannot read or
// parse, whereas load() turns broken JSON into defaults.
TEST(AppConfigReadSettings, reportsUnreadableAndInvalidFiles)
{
    TempHome home;
    const QString base = home.file(QStringLiteral("b"));
    EXPECT_EQ(AppConfig::readSettings(base), AppConfig::ServerSettingsSlice{});

    writeText(base + QStringLiteral("/settings.json"), "{\"server\": ");
    EXPECT_THROW(AppConfig::readSettings(base), VornError);

    // The file has to be removed first, because mkpath() cannot create a folder where a file of
    // that name exists.
    QFile::remove(base + QStringLiteral("/settings.json"));
    QDir().mkpath(base + QStringLiteral("/settings.json"));   // exists, but cannot be read as a file
    EXPECT_THROW(AppConfig::readSettings(base), VornError);
}

// A value of the wrong type leaves its field unset without an exception, even when its text would
// convert, as the port "31493" would.
TEST(AppConfigReadSettings, keysOfAnotherKindAreIgnoredAndNamedInTheLog)
{
    TempHome home;
    const QString base = home.file(QStringLiteral("b"));
    writeText(base + QStringLiteral("/settings.json"),
              R"({"server":{"port":"31493","host":5},"auth":{"api_key":12},"model":{"model_dir":null}})");
    // The capture must exist before readSettings() runs, or the messages would be missed.
    const LogCapture log;
    const AppConfig::ServerSettingsSlice slice = AppConfig::readSettings(base);
    EXPECT_FALSE(slice.port);
    EXPECT_FALSE(slice.bindAddress);
    EXPECT_FALSE(slice.apiKey);
    // The space after the key is part of the searched text, so a longer key name does not match;
    // each key must be reported exactly once.
    for (const char* key : {"server.port", "server.host", "auth.api_key"})
        EXPECT_EQ(log.linesContaining(QStringLiteral("settings.json key %1 ").arg(QLatin1String(key))).size(), 1) << key;
    EXPECT_TRUE(log.linesContaining(QStringLiteral("model.model_dir")).isEmpty()) << "a null is no value, not a wrong one";
}

// ---- save ----

class AppConfigSave : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so home must stay above base, and base above
    // file. GoogleTest builds a new fixture for each test, so no files carry over.
    TempHome home;
    QString base = home.file(QStringLiteral("data/base"));
    QString file = base + QStringLiteral("/settings.json");

    // A configuration without a key and with a blank entry between two model folders, so that
    // saving has something to drop.
    AppConfig value() const
    {
        AppConfig c = config(QStringLiteral("0.0.0.0"), 8123, false, std::nullopt, {"/m1", " ", "/m2"}, "https://mirror");
        c.basePath = base;
        return c;
    }
};

// Without an earlier file, save() writes the sections server, auth, model and huggingface plus a
// version, and nothing else.
TEST_F(AppConfigSave, newFileHoldsOnlyOwnKeysAndIsPrivate)
{
    value().save();
    const QCborMap root = readJson(file);
    EXPECT_EQ(root.keys().size(), 5);
    EXPECT_EQ(root.value(QStringLiteral("server")).toMap(),
              (QCborMap{{QStringLiteral("host"), QStringLiteral("0.0.0.0")}, {QStringLiteral("port"), 8123},
                        {QStringLiteral("auto_start_on_launch"), false}}));
    // A missing key is stored as an empty string, which loading turns back into no key; the round
    // trip at the end relies on this.
    EXPECT_EQ(root.value(QStringLiteral("auth")).toMap().value(QStringLiteral("api_key")), QCborValue(QString()));
    EXPECT_EQ(root.value(QStringLiteral("model")).toMap(),
              (QCborMap{{QStringLiteral("model_dirs"), QCborArray{QStringLiteral("/m1"), QStringLiteral("/m2")}},
                        {QStringLiteral("model_dir"), QStringLiteral("/m1")}}));
    EXPECT_EQ(root.value(QStringLiteral("huggingface")).toMap().value(QStringLiteral("endpoint")), QCborValue(QStringLiteral("https://mirror")));
    EXPECT_EQ(root.value(QStringLiteral("version")), QCborValue(QStringLiteral("1.0")));
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(mode(base), 0700u);

    // Loading what was saved gives the value back (blank folders dropped).
    AppConfig expected = value();
    // Only the list needs correcting: modelDir is already "/m1", the first entry.
    expected.modelDirs = {QStringLiteral("/m1"), QStringLiteral("/m2")};
    // load() takes no path, so the variable is what leads it to this folder.
    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    EXPECT_EQ(AppConfig::load(), expected);
}

// Saving over a readable file replaces the configuration's own values and keeps the rest, down to
// whether a number was written as an integer or a real.
TEST_F(AppConfigSave, mergeKeepsForeignKeysNumberKindsAndMode)
{
    writeText(file, R"({
      "version": 2,
      "server": {"bind_address": "0.0.0.0", "port": 1, "max_concurrent": 4, "timeout_s": 30.0},
      "auth": {"api_key": "old", "sub_keys": [{"key": "s", "quota": 1.5}]},
      "sampling": {"temperature": 1.0, "top_p": 0.95, "seed": 9007199254740993, "stop": null},
      "memory": {"ratio": 0.0, "limit": "8GB"}
    })");
    // A mode other than the 0600 of a new file, so the check for 0640 below proves that the old
    // mode was carried over.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    AppConfig c = value();
    c.apiKey = QStringLiteral("new-key");
    c.save();

    const QCborMap root = readJson(file);
    const QCborMap server = root.value(QStringLiteral("server")).toMap();
    // save() writes "host" and drops "bind_address", so the file does not end up with two
    // addresses.
    EXPECT_FALSE(server.contains(QStringLiteral("bind_address")));
    EXPECT_EQ(server.value(QStringLiteral("host")), QCborValue(QStringLiteral("0.0.0.0")));
    EXPECT_EQ(server.value(QStringLiteral("max_concurrent")), QCborValue(4));
    EXPECT_TRUE(server.value(QStringLiteral("timeout_s")).isDouble());
    // The version already in the file stays; "1.0" is written only where none exists.
    EXPECT_EQ(root.value(QStringLiteral("version")), QCborValue(2));
    EXPECT_EQ(root.value(QStringLiteral("auth")).toMap().value(QStringLiteral("api_key")), QCborValue(QStringLiteral("new-key")));
    EXPECT_EQ(root.value(QStringLiteral("auth")).toMap().value(QStringLiteral("sub_keys")),
              QCborValue(QCborArray{QCborMap{{QStringLiteral("key"), QStringLiteral("s")}, {QStringLiteral("quota"), 1.5}}}));
    const QCborMap sampling = root.value(QStringLiteral("sampling")).toMap();
    EXPECT_TRUE(sampling.value(QStringLiteral("temperature")).isDouble());
    EXPECT_EQ(sampling.value(QStringLiteral("temperature")).toDouble(), 1.0);
    // This is 2^53 + 1, which a double cannot hold: passing through one would turn it into
    // 9007199254740992.
    EXPECT_EQ(sampling.value(QStringLiteral("seed")), QCborValue(qint64(9007199254740993)));
    EXPECT_TRUE(sampling.value(QStringLiteral("stop")).isNull());
    EXPECT_TRUE(root.value(QStringLiteral("memory")).toMap().value(QStringLiteral("ratio")).isDouble());
    // Checks the text itself, since a real written as plain 1 would read as an integer for the
    // next program.
    EXPECT_TRUE(readText(file).contains("\"temperature\": 1.0"));
    EXPECT_EQ(mode(file), 0640u);
    // The file could be parsed, so no copy may have been set aside.
    EXPECT_TRUE(QDir(base).entryList({QStringLiteral("settings.json.corrupt-*")}, QDir::Files).isEmpty());
}

// Covers broken JSON and valid JSON whose root is no object; save() replaces both but first keeps
// the old bytes in a separate private copy.
TEST_F(AppConfigSave, unreadableFileIsSetAsideBeforeReplacing)
{
    for (const QByteArray& old : {QByteArray("{\"sampling\": {\"top_p\": 0.9}, oops"), QByteArray("[1, 2]")}) {
        // Copies from the previous pass are removed so that the count of one below belongs to this
        // pass alone. On the first pass there is nothing to list.
        for (const QString& stale : QDir(base).entryList({QStringLiteral("settings.json.corrupt-*")}, QDir::Files))
            QFile::remove(base + QLatin1Char('/') + stale);
        writeText(file, old);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        value().save();

        EXPECT_EQ(readJson(file).keys().size(), 5) << old.constData();
        const QStringList copies = QDir(base).entryList({QStringLiteral("settings.json.corrupt-*")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << old.constData();
        EXPECT_EQ(readText(base + QLatin1Char('/') + copies.first()), old);
        EXPECT_EQ(mode(base + QLatin1Char('/') + copies.first()), 0600u);
    }
}

// The settings path is a link here, and a save must change the file it points to.
TEST_F(AppConfigSave, symlinkedFileIsWrittenThrough)
{
    const QString target = home.file(QStringLiteral("elsewhere/settings.json"));
    writeText(target, R"({"keep": true})");
    // The folder must exist before a link can be created inside it.
    QDir().mkpath(base);
    ASSERT_TRUE(QFile::link(target, file));
    value().save();
    // Renaming a new file over the path would have replaced the link with a regular file and left
    // the target unchanged.
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(readJson(target).value(QStringLiteral("keep")), QCborValue(true));
    EXPECT_EQ(readJson(target).value(QStringLiteral("server")).toMap().value(QStringLiteral("port")), QCborValue(8123));
}

// std::nullopt leaves that key as it is. Unlike save(), this call keeps "bind_address" even after
// it adds "host".
TEST_F(AppConfigSave, endpointChangesOnlyHostAndPort)
{
    writeText(file, R"({"server": {"bind_address": "0.0.0.0", "port": 1, "x": 2.0}, "other": [1.0]})");
    AppConfig::saveServerEndpoint(base, std::nullopt, 9000);
    QCborMap expected = JsonText::parse(R"({"server": {"bind_address": "0.0.0.0", "port": 9000, "x": 2.0}, "other": [1.0]})").toMap();
    EXPECT_EQ(readJson(file), expected);

    // Builds on the result of the first call, so port 9000 must survive when only the host is
    // given.
    AppConfig::saveServerEndpoint(base, QStringLiteral("::1"), std::nullopt);
    expected = JsonText::parse(R"({"server": {"bind_address": "0.0.0.0", "port": 9000, "x": 2.0, "host": "::1"}, "other": [1.0]})").toMap();
    EXPECT_EQ(readJson(file), expected);
}

// Where save() sets an unusable file aside, saveServerEndpoint() throws and leaves every byte in
// place.
TEST_F(AppConfigSave, endpointRefusesFilesItCannotMerge)
{
    for (const QByteArray& old : {QByteArray("[1]"), QByteArray("{not json")}) {
        writeText(file, old);
        EXPECT_THROW(AppConfig::saveServerEndpoint(base, QStringLiteral("h"), 1), VornError) << old.constData();
        EXPECT_EQ(readText(file), old);
    }
}

// Only the given value is written: no host, no other sections and no version, unlike a new file
// from save().
TEST_F(AppConfigSave, endpointCreatesAMissingFilePrivately)
{
    AppConfig::saveServerEndpoint(base, std::nullopt, 9000);
    EXPECT_EQ(readJson(file), (QCborMap{{QStringLiteral("server"), QCborMap{{QStringLiteral("port"), 9000}}}}));
    EXPECT_EQ(mode(file), 0600u);
}

// ---- hosts and model folders ----

struct HostCase {
    // The address as configured, which may be a comma-separated list with blank entries.
    const char* bind;
    // The host a client should use to reach a server bound to that address.
    const char* connectable;
    // The first entry that is not blank, trimmed but with its brackets and letter case kept.
    const char* primary;
};

// The quotes make an empty address and surrounding spaces visible in the test output.
void PrintTo(const HostCase& c, std::ostream* os) { *os << '"' << c.bind << '"'; }

class AppConfigHosts : public ::testing::TestWithParam<HostCase> {};

TEST_P(AppConfigHosts, mapsBindAddressToAConnectableHost)
{
    EXPECT_EQ(AppConfig::connectableHost(QString::fromUtf8(GetParam().bind)), QString::fromUtf8(GetParam().connectable));
    EXPECT_EQ(AppConfig::primaryBindHost(QString::fromUtf8(GetParam().bind)), QString::fromUtf8(GetParam().primary));
}

INSTANTIATE_TEST_SUITE_P(Cases, AppConfigHosts, ::testing::Values(
    HostCase{"", "127.0.0.1", ""},
    HostCase{" , \n,0.0.0.0,10.0.0.1", "127.0.0.1", "0.0.0.0"},
    HostCase{"[::]", "127.0.0.1", "[::]"},
    HostCase{"LocalHost", "127.0.0.1", "LocalHost"},
    HostCase{"127.0.0.1", "127.0.0.1", "127.0.0.1"},
    HostCase{"::", "127.0.0.1", "::"},
    HostCase{"[::1]", "::1", "[::1]"},
    HostCase{" My-Host.Lan , 0.0.0.0", "My-Host.Lan", "My-Host.Lan"}));

// Space is trimmed before the brackets are looked at, otherwise the trailing " \n" would hide the
// closing one. A lone "[" is no pair and stays.
TEST(AppConfigHostText, normalizedURLHostDropsBracketsAndSpace)
{
    EXPECT_EQ(AppConfig::normalizedURLHost(QStringLiteral("  [fe80::1] \n")), QStringLiteral("fe80::1"));
    EXPECT_EQ(AppConfig::normalizedURLHost(QStringLiteral("[")), QStringLiteral("["));
    EXPECT_EQ(AppConfig::normalizedURLHost(QStringLiteral(" example.org ")), QStringLiteral("example.org"));
}

TEST(AppConfigModelDirs, blankEntriesNeverWin)
{
    AppConfig c;
    c.modelDir = QString();
    c.modelDirs = {QStringLiteral(" "), QStringLiteral("\t")};
    // With only blank entries the list falls back to modelDir, even an empty one, so the result
    // still has one element.
    EXPECT_EQ(c.effectiveModelDirs(), QStringList{QString()});

    // Neither call offers a usable folder, so both must leave the earlier list untouched, blank
    // entries included.
    c.setModelDirs({});
    c.setModelDirs({QStringLiteral("  ")});
    EXPECT_EQ(c.modelDirs, (QStringList{QStringLiteral(" "), QStringLiteral("\t")}));

    // The empty entry is dropped, but " /x" keeps its leading space, since blankness is tested
    // without trimming what is stored. modelDir follows the first entry that remains.
    c.setModelDirs({QStringLiteral(""), QStringLiteral(" /x"), QStringLiteral("/y")});
    EXPECT_EQ(c.modelDirs, (QStringList{QStringLiteral(" /x"), QStringLiteral("/y")}));
    EXPECT_EQ(c.modelDir, QStringLiteral(" /x"));
    EXPECT_EQ(c.effectiveModelDirs(), c.modelDirs);
}

}
