/*
 * Checks how update preferences travel from a JSON file to `UpdatePrefs` and back, how channel
 * names decode, and which version string the application reports. A table of fixtures drives one
 * parameterised test: each input is copied into a temporary home, read, compared with its expected
 * value, written again and compared byte for byte with a second fixture. Separate tests take the
 * paths where there is no file, no folder, or a folder in the file's place.
 */
#include "Updater/UpdatePrefs.h"

#include "Updater/ShortVersion.h"

#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

QString fixture(const QString& name)
{
    return QDir(QStringLiteral(VORN_UPDATER_FIXTURES "/prefs")).filePath(name);
}

struct PrefsCase {
    const char* file;  // Fixtures/prefs/<file>.json, and the rewrite in <file>.written.json
    UpdatePrefs expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const PrefsCase& c, std::ostream* os) { *os << c.file; }

constexpr auto rc = UpdateChannel::releaseCandidate;

// Members that a row leaves out keep the defaults of `UpdatePrefs`, so `{}` expects the whole file
// to be given up and not just the bad key. "legacy-on" expects only `autoNotify` to differ from
// the defaults.
const PrefsCase prefsCases[] = {
    {"legacy-off", {.backgroundDownload = false}},
    {"legacy-on", {.autoNotify = true}},
    {"notify-beside-legacy", {.autoNotify = true, .backgroundDownload = false}},
    {"channel-beta", {.channel = rc, .autoCheck = false}},
    {"channel-nightly", {.channel = UpdateChannel::dev}},
    {"channel-unknown", {.autoNotify = true}},
    // One value of the wrong type discards the valid keys beside it too.
    {"channel-number", {}},
    {"autocheck-text", {}},
    {"deferred-null", {.channel = rc}},
    // The legacy key is read only for a newer key that is missing.
    {"legacy-malformed-unused", {.autoNotify = true, .backgroundDownload = false, .deferredPromptVersion = "1.4.0"}},
    {"legacy-malformed-used", {}},
    {"not-object", {}},
    {"truncated", {}},
};

class UpdatePrefsFile : public testing::TestWithParam<PrefsCase> {};

TEST_P(UpdatePrefsFile, ReadsLenientlyAndRewritesInTheCurrentForm)
{
    const PrefsCase& c = GetParam();
    const QString source = fixture(QString::fromLatin1(c.file) + QStringLiteral(".json"));
    const QByteArray original = TestFiles::readText(source);
    // Stops on an empty fixture, because the rows that expect defaults could otherwise pass
    // without any input having been tried.
    ASSERT_FALSE(original.isEmpty()) << source.toStdString();

    TempHome home;
    const QString path = home.file(QStringLiteral("Vorn/update-prefs.json"));
    TestFiles::writeText(path, original);

    const UpdatePrefs prefs = UpdatePrefs::read(path);
    EXPECT_EQ(prefs, c.expected);
    EXPECT_EQ(TestFiles::readText(path), original) << "reading leaves the file as it was";

    // Writes over the copy in the temporary home, so the fixture itself stays unchanged for the
    // next run.
    prefs.write(path);
    EXPECT_EQ(TestFiles::readText(path), TestFiles::readText(fixture(QString::fromLatin1(c.file) + QStringLiteral(".written.json"))));
    EXPECT_EQ(UpdatePrefs::read(path), c.expected) << "what is written reads back the same";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UpdatePrefsFile, testing::ValuesIn(prefsCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name, so "legacy-off" becomes "legacy_off".
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(UpdatePrefs, MissingFileGivesDefaultsAndCreatesNothing)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("data/Vorn/update-prefs.json"));
    const UpdatePrefs prefs = UpdatePrefs::read(path);
    EXPECT_EQ(prefs, UpdatePrefs {});
    // The defaults are also spelled out one by one, since the comparison with a
    // default-constructed value would still hold if a default were changed by mistake.
    EXPECT_EQ(prefs.channel, UpdateChannel::stable);
    EXPECT_TRUE(prefs.autoCheck);
    EXPECT_FALSE(prefs.autoNotify);
    EXPECT_TRUE(prefs.backgroundDownload);
    EXPECT_FALSE(prefs.deferredPromptVersion);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(UpdatePrefs, WriteCreatesTheFolderAndEscapesTheDeferredVersion)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("a/b/update-prefs.json"));
    // After C++ has taken its own escapes the text is 2.0 "final"\é. In the file the two quotes
    // and the backslash must be escaped again, while é stays as it is.
    UpdatePrefs prefs {.channel = UpdateChannel::dev, .deferredPromptVersion = QStringLiteral("2.0 \"final\"\\é")};
    prefs.write(path);
    EXPECT_EQ(TestFiles::readText(path),
              QByteArray(R"({"channel":"dev","autoCheck":true,"autoNotify":false,"backgroundDownload":true,)"
                         R"("deferredPromptVersion":"2.0 \"final\"\\é"})"));
    EXPECT_EQ(UpdatePrefs::read(path), prefs);
}

TEST(UpdatePrefs, FailedWriteIsSilentAndChangesNothing)
{
    TempHome home;
    // A folder where the file should be: the write cannot replace it.
    const QString path = home.file(QStringLiteral("Vorn/update-prefs.json"));
    // Writing a file below the path makes the path itself a folder with content, and that inner
    // file later shows whether the failed write disturbed anything.
    TestFiles::writeText(path + QStringLiteral("/inside"), "kept");
    EXPECT_NO_THROW(UpdatePrefs {.channel = UpdateChannel::dev}.write(path));
    EXPECT_EQ(TestFiles::readText(path + QStringLiteral("/inside")), QByteArray("kept"));
    EXPECT_EQ(UpdatePrefs::read(path), UpdatePrefs {});
}

TEST(UpdateChannel, DecodesLenientlyButConstructsOnlyFromExactRawValues)
{
    // Text that matches no known name, such as "Dev" with a capital, falls back to stable. A value
    // that is not text gives no channel at all, so a caller can tell the two apart.
    const struct {
        QJsonValue coded;
        std::optional<UpdateChannel> decoded;
    } table[] = {
        {QStringLiteral("stable"), UpdateChannel::stable},
        {QStringLiteral("release_candidate"), UpdateChannel::releaseCandidate},
        {QStringLiteral("beta"), UpdateChannel::releaseCandidate},
        {QStringLiteral("dev"), UpdateChannel::dev},
        {QStringLiteral("nightly"), UpdateChannel::dev},
        {QStringLiteral("Dev"), UpdateChannel::stable},
        {QString(), UpdateChannel::stable},
        {3, std::nullopt},
        {true, std::nullopt},
        {QJsonValue::Null, std::nullopt},
    };
    for (const auto& row : table)
        EXPECT_EQ(decodeUpdateChannel(row.coded), row.decoded) << row.coded.toVariant().toString().toStdString();

    for (UpdateChannel channel : allUpdateChannels)
        EXPECT_EQ(enumFromRawValue<UpdateChannel>(enumRawValue(channel)), channel);
    // The older names are accepted by the decoder above but are not raw values, so they must not
    // construct a channel here.
    EXPECT_FALSE(enumFromRawValue<UpdateChannel>(QStringLiteral("beta")));
    EXPECT_FALSE(enumFromRawValue<UpdateChannel>(QStringLiteral("nightly")));
}

}

namespace {

TEST(ShortVersion, IsTheDeclaredVersionElseZeros)
{
    // The application version belongs to the whole process, so it is put back at the end for the
    // tests that run later.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(shortVersionString(), QStringLiteral("0.0.0"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3.2"));
    EXPECT_EQ(shortVersionString(), QStringLiteral("1.3.2"));
    QCoreApplication::setApplicationVersion(saved);
}

}
