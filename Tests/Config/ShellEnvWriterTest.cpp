/*
 * Checks the writer that installs the `vorn` shims and puts their folder on PATH, using real files
 * in a temporary home. The fixture builds a small app bundle and two shared folders, and ensure()
 * then writes the shims and reports what the user still needs. The tests compare those reports for
 * different links, files and PATH values, and run the shim and an interactive bash to see the
 * effect. Others follow the PATH block into the right start-up file and check that repeated calls
 * add it once.
 */
#include "Config/ShellEnvWriter.h"

#include "Support/TempHome.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace TestFiles;

// Qt's flag value for mode 0755: the owner may read, write and execute, everyone else may read and
// execute.
constexpr auto kExecutable = QFileDevice::Permissions(0x7555);

// A tool that reports how it was started: base path and arguments.
const QByteArray kEchoTool = "#!/bin/sh\nprintf '%s|' \"$VORN_BASE_PATH\" \"$@\"\n";

// The fields below are built from home, so it has to be declared first.
class ShellEnvWriterTest : public ::testing::Test {
protected:
    TempHome home;
    QString bundle = home.file(QStringLiteral("Apps/Vorn"));
    QString binA = home.file(QStringLiteral("shared/opt-bin"));
    QString binB = home.file(QStringLiteral("shared/local-bin"));

    void SetUp() override
    {
        // The starting PATH holds neither the shim folder nor the two shared folders, so a test
        // that needs the command on PATH has to add it.
        home.setEnv("PATH", QByteArray("/usr/bin:/bin"));
        home.setEnv("SHELL", QByteArray("/bin/bash"));
        // Creating a link does not create its folder, so both have to exist beforehand.
        QDir().mkpath(binA);
        QDir().mkpath(binB);
    }

    // These paths are computed on each call because a test may change bundle after construction.
    QString tool() const { return bundle + QStringLiteral("/Contents/MacOS/vorn-cli"); }
    QString cluster() const { return bundle + QStringLiteral("/Contents/MacOS/vorn-cluster-python"); }
    QString shim() const { return home.file(QStringLiteral(".vorn/bin/vorn")); }
    QString clusterShim() const { return home.file(QStringLiteral(".vorn/bin/vorn-cluster-python")); }

    // Both tools are the same echo script. Leaving out the second gives a bundle without the
    // cluster launcher.
    void makeBundle(bool withCluster = true)
    {
        writeText(tool(), kEchoTool, kExecutable);
        if (withCluster)
            writeText(cluster(), kEchoTool, kExecutable);
    }

    // Passes the two test folders as the shared ones, in the order A then B, so the machine's own
    // shared folders are not searched.
    CLISetupResult ensure() { return ShellEnvWriter::ensureCLIShim(bundle, {binA, binB}); }
};

TEST_F(ShellEnvWriterTest, firstLaunchWritesExactShimsAndAsksForThePath)
{
    makeBundle();
    EXPECT_EQ(ensure(), CLISetupResult::needsPathExport(QString()));
    // The exact script, with no final line feed. It exports a base path if the bootstrap file
    // supplies one, then replaces itself with the tool, so the caller gets the tool's own exit
    // status.
    const QByteArray expected =
        "#!/bin/sh\n"
        "BOOTSTRAP=\"${XDG_DATA_HOME:-$HOME/.local/share}/Vorn/base-path\"\n"
        "if [ -r \"$BOOTSTRAP\" ]; then\n"
        "    IFS= read -r VORN_BASE_PATH < \"$BOOTSTRAP\" || VORN_BASE_PATH=\"\"\n"
        "    if [ -n \"$VORN_BASE_PATH\" ]; then\n"
        "        export VORN_BASE_PATH\n"
        "    fi\n"
        "fi\n"
        "exec '" + QFile::encodeName(tool()) + "' \"$@\"";
    EXPECT_EQ(readText(shim()), expected);
    EXPECT_EQ(mode(shim()), 0755u);
    // The cluster shim is the same script with the other tool's name in the exec line.
    EXPECT_EQ(readText(clusterShim()), QByteArray(expected).replace("vorn-cli", "vorn-cluster-python"));
    EXPECT_EQ(mode(clusterShim()), 0755u);
    EXPECT_EQ(mode(home.file(QStringLiteral(".vorn"))), 0700u);

    // Second launch after the block went in: same shims, and ready.
    ShellEnvWriter::ensureCLIPathExport();
    // The PATH of this process has not changed, so the block in the start-up file is enough for
    // "ready".
    EXPECT_EQ(ensure(), CLISetupResult::ready(shim()));
    EXPECT_EQ(readText(shim()), expected);
}

TEST_F(ShellEnvWriterTest, bundleWithoutToolFailsAndWritesNothing)
{
    // The cluster launcher is fine and the main tool is not, so finding neither shim afterwards
    // shows that the main tool is checked before anything is written.
    writeText(cluster(), kEchoTool, kExecutable);
    writeText(tool(), kEchoTool, QFileDevice::ReadOwner | QFileDevice::WriteOwner);   // present, not executable
    try {
        ensure();
        FAIL() << "no error";
    } catch (const ShellEnvWriter::WriterError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("App-bundle CLI wrapper is not executable: ") + tool());
    }
    EXPECT_FALSE(QFile::exists(shim()));
    EXPECT_FALSE(QFile::exists(clusterShim()));
}

TEST_F(ShellEnvWriterTest, bundleWithoutClusterLauncherKeepsAnOldClusterShim)
{
    // A missing cluster launcher is no error: the main shim is still written, and the existing
    // cluster shim is neither replaced nor removed.
    makeBundle(false);
    writeText(clusterShim(), "old", kExecutable);
    EXPECT_EQ(ensure().kind, CLISetupResult::Kind::needsPathExport);
    EXPECT_TRUE(QFile::exists(shim()));
    EXPECT_EQ(readText(clusterShim()), QByteArray("old"));
}

TEST_F(ShellEnvWriterTest, shimForwardsArgumentsAndBasePathEvenWithQuotesInThePath)
{
    // The path holds a single quote, double quotes and a dollar sign, which the shim has to pass
    // to the shell literally. It must be set before makeBundle() and ensure(), since both read it.
    bundle = home.file(QStringLiteral("Apps/it's \"Vorn\" $HOME"));
    makeBundle();
    ensure();
    writeText(home.dataHome() + QStringLiteral("/Vorn/base-path"), "/data/base\nignored\n");

    QProcess run;
    run.start(shim(), {QStringLiteral("status"), QStringLiteral("a b"), QStringLiteral("'q'")});
    ASSERT_TRUE(run.waitForFinished(10000));
    // The tool prints the base path and then each argument, each followed by a bar. "a b" stays
    // one field, so the arguments were not split again, and the file's second line does not
    // appear.
    EXPECT_EQ(run.readAllStandardOutput(), QByteArray("/data/base|status|a b|'q'|"));

    QFile::remove(home.dataHome() + QStringLiteral("/Vorn/base-path"));
    run.start(shim(), {QStringLiteral("x")});
    ASSERT_TRUE(run.waitForFinished(10000));
    // Without the bootstrap file nothing is exported, so the first field is empty.
    EXPECT_EQ(run.readAllStandardOutput(), QByteArray("|x|"));
}

// Each setup value names a state of the file system or PATH that the test builds before calling
// ensure(). The expected kind is repeated here so that the table can be read without the switch.
struct ClassifyCase {
    const char* name;
    enum Setup { legacyLink, legacyLinkWithBlock, relativeLink, appToolInSharedBin, otherInSharedBin, shimOnPath, otherOnPath } setup;
    CLISetupResult::Kind kind;
};

void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class ShellEnvWriterClassify : public ShellEnvWriterTest, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(ShellEnvWriterClassify, reportsWhatTheUserNeeds)
{
    makeBundle();
    const QString sharedB = binB + QStringLiteral("/vorn");
    const QString sharedA = binA + QStringLiteral("/vorn");
    CLISetupResult expected;
    switch (GetParam().setup) {
    case ClassifyCase::legacyLink:
        // The shim does not exist yet, so the link dangles until ensure() writes it.
        QFile::link(shim(), sharedB);
        expected = CLISetupResult::legacyPublicLink(sharedB, false);
        break;
    case ClassifyCase::legacyLinkWithBlock:
        // The block sits in .profile although the shell is bash, so a block in a start-up file
        // other than the shell's own is found too.
        writeText(home.file(QStringLiteral(".profile")), "x\n" + ShellEnvWriter::pathBlock());
        QFile::link(shim(), sharedB);
        expected = CLISetupResult::legacyPublicLink(sharedB, true);
        break;
    case ClassifyCase::relativeLink:
        QDir().mkpath(home.file(QStringLiteral(".vorn/bin")));
        // The link text is ../../.vorn/bin/vorn, which leads to the same file as the absolute path
        // but is not the same text.
        QFile::link(QDir(binB).relativeFilePath(shim()), sharedB);
        expected = CLISetupResult::ready(sharedB);   // resolves to the shim, but is not the old link
        break;
    case ClassifyCase::appToolInSharedBin:
        // A link straight to the bundled tool already gives a working command, so nothing is
        // asked.
        QFile::link(tool(), sharedA);
        expected = CLISetupResult::ready(sharedA);
        break;
    case ClassifyCase::otherInSharedBin:
        writeText(sharedA, "#!/bin/sh\n", kExecutable);
        writeText(sharedB, "#!/bin/sh\n", kExecutable);
        // Both foreign files are named, in the order of the folders, with a line feed between them
        // and none at the end.
        expected = CLISetupResult::needsPathExport(sharedA + QStringLiteral(" is a different vorn install.\n")
                                                   + sharedB + QStringLiteral(" is a different vorn install."));
        break;
    case ClassifyCase::shimOnPath:
        // The double colon leaves an empty PATH entry, which must not stop the search before the
        // shim folder.
        home.setEnv("PATH", QFile::encodeName(QStringLiteral("/usr/bin::") + home.file(QStringLiteral(".vorn/bin"))));
        expected = CLISetupResult::ready(shim());
        break;
    case ClassifyCase::otherOnPath:
        writeText(home.file(QStringLiteral("bin/vorn")), "#!/bin/sh\n", kExecutable);
        home.setEnv("PATH", QFile::encodeName(home.file(QStringLiteral("bin"))));
        expected = CLISetupResult::needsPathExport(QString());   // not reported
        break;
    }
    EXPECT_EQ(ensure(), expected);
    // Keeps the table honest: the kind listed there has to match the result built in the switch.
    EXPECT_EQ(GetParam().kind, expected.kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellEnvWriterClassify, ::testing::Values(
    ClassifyCase{"legacyLink", ClassifyCase::legacyLink, CLISetupResult::Kind::legacyPublicLink},
    ClassifyCase{"legacyLinkWithBlock", ClassifyCase::legacyLinkWithBlock, CLISetupResult::Kind::legacyPublicLink},
    ClassifyCase{"relativeLinkIsNotLegacy", ClassifyCase::relativeLink, CLISetupResult::Kind::ready},
    ClassifyCase{"appToolInSharedBin", ClassifyCase::appToolInSharedBin, CLISetupResult::Kind::ready},
    ClassifyCase{"otherInSharedBin", ClassifyCase::otherInSharedBin, CLISetupResult::Kind::needsPathExport},
    ClassifyCase{"shimOnPath", ClassifyCase::shimOnPath, CLISetupResult::Kind::ready},
    ClassifyCase{"otherOnPath", ClassifyCase::otherOnPath, CLISetupResult::Kind::needsPathExport}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellEnvWriterTest, removesOnlyTheOldLink)
{
    makeBundle();
    ensure();
    const QString legacy = binB + QStringLiteral("/vorn");
    const QString other = binA + QStringLiteral("/vorn");
    QFile::link(shim(), legacy);
    // This link leads to the bundled tool and not to the shim, so removal has to leave it alone.
    // The third call names a path that does not exist, which must pass without an error.
    QFile::link(tool(), other);
    ShellEnvWriter::removeLegacyPublicLink(other);
    ShellEnvWriter::removeLegacyPublicLink(legacy);
    ShellEnvWriter::removeLegacyPublicLink(binA + QStringLiteral("/missing"));
    EXPECT_FALSE(QFileInfo(legacy).isSymLink());
    EXPECT_TRUE(QFileInfo(other).isSymLink());
}

// ---- the path block ----

struct TargetCase {
    const char* name;
    QByteArray shell;
    std::vector<const char*> existing;
    const char* target;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class ShellEnvWriterTarget : public ShellEnvWriterTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ShellEnvWriterTarget, appendsToTheShellsStartupFileOnce)
{
    // Replaces the bash setting made by SetUp(). The value may be empty, which counts as an
    // unknown shell.
    home.setEnv("SHELL", GetParam().shell);
    for (const char* name : GetParam().existing)
        writeText(home.file(QString::fromLatin1(name)), "# mine");   // no final line feed
    ShellEnvWriter::ensureCLIPathExport();
    // The second call must find the block and add nothing.
    ShellEnvWriter::ensureCLIPathExport();

    const QString target = home.file(QString::fromLatin1(GetParam().target));
    // A file that existed ends without a line feed, so the writer has to add one before the block:
    // "# mine" becomes "# mine\n" plus the block. A new file holds the block alone.
    const bool existed = std::find_if(GetParam().existing.begin(), GetParam().existing.end(),
                                      [&](const char* n) { return QString::fromLatin1(n) == GetParam().target; })
        != GetParam().existing.end();
    EXPECT_EQ(readText(target), (existed ? QByteArray("# mine\n") : QByteArray()) + ShellEnvWriter::pathBlock());
    // The other start-up files must stay free of the block, including those that existed before.
    for (const QString& file : ShellEnvWriter::candidateFiles()) {
        if (file != target) {
            EXPECT_FALSE(readText(file).contains("Vorn")) << file.toStdString();
        }
    }
}

// Bash and zsh get their own file even if it has to be created while others exist. Other shells
// get the first existing candidate, and .zshenv comes before .bash_profile in that order. If none
// exists, .zshrc is created.
INSTANTIATE_TEST_SUITE_P(Cases, ShellEnvWriterTarget, ::testing::Values(
    TargetCase{"bashUsesBashrc", "/bin/bash", {".bash_profile", ".profile"}, ".bashrc"},
    TargetCase{"zshUsesZshrc", "/usr/bin/zsh", {".bashrc"}, ".zshrc"},
    TargetCase{"otherShellFirstExistingFile", "/usr/bin/fish", {".profile"}, ".profile"},
    TargetCase{"otherShellOrderOfCandidates", "", {".bash_profile", ".zshenv"}, ".zshenv"},
    TargetCase{"nothingExistsCreatesZshrc", "/bin/sh", {}, ".zshrc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellEnvWriterTest, interactiveBashFindsTheShimOnce)
{
    makeBundle();
    ensure();
    ShellEnvWriter::ensureCLIPathExport();
    ShellEnvWriter::ensureCLIPathExport();
    EXPECT_EQ(readText(home.file(QStringLiteral(".bashrc"))).count(ShellEnvWriter::cliShimBeginMarker.toUtf8()), 1);

    QProcess bash;
    // An interactive bash reads .bashrc by itself, so the command is found through the block. The
    // file is then sourced a second time before PATH is printed.
    bash.start(QStringLiteral("bash"), {QStringLiteral("-ic"), QStringLiteral("command -v vorn; . ~/.bashrc; echo \"$PATH\"")});
    ASSERT_TRUE(bash.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line comes from command -v and one from echo; the indexing below needs both.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], shim());
    // Sourcing the file again does not grow PATH.
    EXPECT_EQ(lines[1].count(QStringLiteral(".vorn/bin")), 1);
}

TEST_F(ShellEnvWriterTest, symlinkedStartupFileIsWrittenThroughKeepingItsMode)
{
    const QString real = home.file(QStringLiteral("dotfiles/bashrc"));
    // The bytes ff and fe are not valid UTF-8, so a writer that decoded and re-encoded the file
    // would damage them.
    writeText(real, "alias ll='ls -l'\n\xff\xfe not utf-8\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(QFile::link(real, home.file(QStringLiteral(".bashrc"))));
    ShellEnvWriter::ensureCLIPathExport();

    // Writing a new file over this name would replace the link, leaving the real file without the
    // block.
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral(".bashrc"))).isSymLink());
    EXPECT_EQ(readText(real), "alias ll='ls -l'\n\xff\xfe not utf-8\n" + ShellEnvWriter::pathBlock());
    EXPECT_EQ(mode(real), 0640u);
}

TEST_F(ShellEnvWriterTest, prefsSuppressOnlyWhenTheFileSaysSo)
{
    const QString file = home.dataHome() + QStringLiteral("/Vorn/cli-path-prefs.json");
    EXPECT_FALSE(ShellEnvWriter::readCLIPathPrefs().suppressShellPathPrompt);
    // None of these suppresses the question: a missing key, false, the number 1 and text that is
    // cut off. Neither does the missing file checked just before.
    for (const QByteArray& text : {QByteArray("{}"), QByteArray("{\"suppressShellPathPrompt\": false}"),
                                   QByteArray("{\"suppressShellPathPrompt\": 1}"), QByteArray("{\"suppressShellPathPrompt\": tr")}) {
        writeText(file, text);
        EXPECT_FALSE(ShellEnvWriter::readCLIPathPrefs().suppressShellPathPrompt) << text.constData();
    }
    ShellEnvWriter::writeCLIPathPrefs(CLIPathPrefs{true});
    // The file holds compact JSON with the one key, and the last check reads it back as true.
    EXPECT_EQ(readText(file), QByteArray("{\"suppressShellPathPrompt\":true}"));
    EXPECT_TRUE(ShellEnvWriter::readCLIPathPrefs().suppressShellPathPrompt);
}

}
