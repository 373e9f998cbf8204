/*
 * Checks how PythonRuntime finds an interpreter and builds the environment it runs in, and how
 * ServerCommandLine turns both into a command. The resolve tests lay out a throwaway bundle and
 * the override variable, then compare the runtime found or the list of paths tried. The
 * environment tests skip resolve and build the runtime by hand, so their made-up paths need not
 * exist. One test resolves the built application folder and starts its interpreter.
 */
#include "Server/PythonRuntime.h"
#include "Server/ServerCommandLine.h"

#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The order is the search order: the lowest index with an executable interpreter wins, and a
// failed search lists the paths in this order.
const QStringList kRoots = {QStringLiteral("Contents/Resources/Python"), QStringLiteral("Contents/Python"),
                            QStringLiteral("Contents/Frameworks")};

// A bundle folder with an interpreter file under some of the candidate roots.
class FakeBundle {
public:
    QString path() const { return m_dir.path(); }
    QString at(const QString& relative) const { return m_dir.filePath(relative); }
    QString interpreter(int root) const { return at(kRoots[root] + QStringLiteral("/cpython-3.11/bin/python3")); }

    void addInterpreter(int root, bool executable)
    {
        const QString file = interpreter(root);
        // The number is a set of Qt permission flags, one hexadecimal digit each for owner, user,
        // group and others, and not an octal Unix mode. The other choice gives a file that exists
        // but cannot be run, which the search must pass over.
        TestFiles::writeText(file, "#!/bin/sh\n",
                             executable ? QFileDevice::Permissions(0x7555) : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private:
    QTemporaryDir m_dir;
};

// What the test does with VORN_PYTHON_OVERRIDE: leave it alone, set it to an empty value, name a
// file that was never created, or name a program that can run.
enum class Override { none, empty, missing, executable };

struct ResolveCase {
    const char* name;
    Override override;
    std::vector<std::pair<int, bool>> interpreters;  // root index, executable
    int foundRoot;                                    // -1: none found (or the override wins)
};

// GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes of
// the struct.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class PythonRuntimeResolve : public ::testing::TestWithParam<ResolveCase> {};

// Each row ends in one of three ways: the override is taken, a bundled root is found, or resolve
// throws. The executable override is checked first because its row also has foundRoot -1, which
// would otherwise lead to the branch that expects an error.
TEST_P(PythonRuntimeResolve, findsTheFirstExecutableCandidate)
{
    const ResolveCase& c = GetParam();
    TempHome home;
    FakeBundle bundle;
    for (const auto& [root, executable] : c.interpreters)
        bundle.addInterpreter(root, executable);

    const QString overridePath = bundle.at(QStringLiteral("dev/python3"));
    if (c.override == Override::empty)
        home.setEnv("VORN_PYTHON_OVERRIDE", QByteArray());
    if (c.override == Override::missing)
        home.setEnv("VORN_PYTHON_OVERRIDE", QFile::encodeName(overridePath));
    if (c.override == Override::executable) {
        // QFile::copy creates no folders, so the parent has to be there first. The copy takes over
        // the permissions of its source and is therefore executable.
        QDir().mkpath(QFileInfo(overridePath).path());
        QFile::copy(QStringLiteral("/bin/true"), overridePath);
        // A relative override is taken from the current folder.
        home.setEnv("VORN_PYTHON_OVERRIDE", QFile::encodeName(QDir::current().relativeFilePath(overridePath)));
    }

    if (c.override == Override::executable) {
        const PythonRuntime runtime = PythonRuntime::resolve(bundle.path());
        // The override wins although this row's bundle has a good interpreter too. It carries no
        // Python path or home, since those belong to the bundled folders, and the relative path
        // set above comes back absolute.
        EXPECT_EQ(runtime, (PythonRuntime{overridePath, PythonRuntime::defaultHomebrewPaths(), {}, std::nullopt, false}));
        return;
    }

    if (c.foundRoot >= 0) {
        const PythonRuntime runtime = PythonRuntime::resolve(bundle.path());
        const QString root = bundle.at(kRoots[c.foundRoot]);
        EXPECT_EQ(runtime.executable, bundle.interpreter(c.foundRoot));
        // Contents/Resources comes first whichever root held the interpreter; only the
        // site-packages folder and the home follow the root. For root 2 the second entry lies
        // under Contents/Frameworks.
        EXPECT_EQ(runtime.pythonPath, (QStringList{bundle.at(QStringLiteral("Contents/Resources")),
                                                   root + QStringLiteral("/framework-mlx-base/lib/python3.11/site-packages")}));
        EXPECT_EQ(runtime.pythonHome, root + QStringLiteral("/cpython-3.11"));
        EXPECT_TRUE(runtime.isBundled);
        EXPECT_EQ(runtime.homebrewPaths, PythonRuntime::defaultHomebrewPaths());
        return;
    }

    QStringList expected;
    // An override that names a missing file is reported ahead of the bundle's paths, while an
    // empty one counts as not set and is not listed.
    if (c.override == Override::missing)
        expected << overridePath;
    // All three roots are listed, whether the file is absent or merely not executable, as in the
    // row with {1, false}.
    for (int root = 0; root < 3; ++root)
        expected << bundle.interpreter(root);
    try {
        PythonRuntime::resolve(bundle.path());
        FAIL() << "resolve() found a runtime";
    } catch (const PythonRuntime::ResolutionError& error) {
        EXPECT_EQ(error.triedPaths(), expected);
        EXPECT_EQ(error.description(), QStringLiteral("Python runtime not found. Tried: ") + expected.join(QStringLiteral(", ")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PythonRuntimeResolve, ::testing::Values(
    ResolveCase{"resourcesRootWins", Override::none, {{0, true}, {2, true}}, 0},
    ResolveCase{"onlyFrameworks", Override::none, {{2, true}}, 2},
    ResolveCase{"nonExecutableSkipped", Override::none, {{0, false}, {1, true}}, 1},
    ResolveCase{"emptyOverrideIgnored", Override::empty, {}, -1},
    ResolveCase{"missingOverrideListedFirst", Override::missing, {{1, false}}, -1},
    ResolveCase{"missingOverrideFallsBackToBundle", Override::missing, {{1, true}}, 1},
    ResolveCase{"executableOverrideBeatsBundle", Override::executable, {{0, true}}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct EnvironmentCase {
    const char* name;
    // No value removes the variable, which is a different case from setting it to an empty string.
    std::optional<QByteArray> path;
    std::optional<QByteArray> pythonPath;
    QString expectedPath;
    QString expectedPythonPath;   // for the bundled runtime below
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class PythonRuntimeEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(PythonRuntimeEnvironment, extendsTheInheritedEnvironment)
{
    const EnvironmentCase& c = GetParam();
    TempHome home;
    home.setEnv("PATH", c.path);
    home.setEnv("PYTHONPATH", c.pythonPath);
    home.setEnv("VORN_SUPERVISED", QByteArray("cli"));
    // Removed so that the default of 1 can show; a value already set is kept, as the override test
    // below checks with 0.
    home.setEnv("MallocSpaceEfficient", std::nullopt);
    home.setEnv("VORN_TEST_INHERITED", QByteArray("kept"));

    // In order: the executable, the extra PATH folders, the Python path, the Python home and
    // whether it is bundled.
    const PythonRuntime bundled{QStringLiteral("/b/py"), PythonRuntime::defaultHomebrewPaths(),
                                {QStringLiteral("/b/Resources"), QStringLiteral("/b/site")}, QStringLiteral("/b/home"), true};
    const QProcessEnvironment env = bundled.makeEnvironment();
    EXPECT_EQ(env.value(QStringLiteral("PATH")), c.expectedPath);
    EXPECT_EQ(env.value(QStringLiteral("PYTHONPATH")), c.expectedPythonPath);
    EXPECT_EQ(env.value(QStringLiteral("VORN_SUPERVISED")), QStringLiteral("menubar"));
    EXPECT_EQ(env.value(QStringLiteral("MallocSpaceEfficient")), QStringLiteral("1"));
    EXPECT_EQ(env.value(QStringLiteral("PYTHONHOME")), QStringLiteral("/b/home"));
    EXPECT_EQ(env.value(QStringLiteral("PYTHONDONTWRITEBYTECODE")), QStringLiteral("1"));
    EXPECT_EQ(env.value(QStringLiteral("VORN_TEST_INHERITED")), QStringLiteral("kept"));
}

// Extra folders go in front of PATH in their own order, and only those its text does not already
// contain: with /usr/local/bin:/usr/bin inherited, just the two /opt/homebrew folders are added.
// An inherited PYTHONPATH follows the runtime's own entries, and an empty one leaves no trailing
// colon.
INSTANTIATE_TEST_SUITE_P(Cases, PythonRuntimeEnvironment, ::testing::Values(
    EnvironmentCase{"missingFoldersFirst", QByteArray("/usr/bin:/bin:/usr/sbin:/sbin"), std::nullopt,
                    "/opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", "/b/Resources:/b/site"},
    EnvironmentCase{"presentFolderNotRepeated", QByteArray("/usr/local/bin:/usr/bin"), QByteArray("/extra"),
                    "/opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin:/usr/bin", "/b/Resources:/b/site:/extra"},
    EnvironmentCase{"substringCountsAsPresent", QByteArray("/usr/local/bin/tools"), QByteArray(),
                    "/opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin/tools", "/b/Resources:/b/site"},
    EnvironmentCase{"noInheritedPath", std::nullopt, std::nullopt,
                    "/opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin", "/b/Resources:/b/site"}),
    [](const auto& info) { return std::string(info.param.name); });

// A runtime that is not bundled brings no Python settings of its own, so the user's PYTHONPATH and
// PYTHONHOME must reach the interpreter unchanged and PYTHONDONTWRITEBYTECODE stays unset.
TEST(PythonRuntimeEnvironmentOverride, leavesPythonVariablesAndSetOnesAlone)
{
    TempHome home;
    home.setEnv("PYTHONPATH", QByteArray("/extra"));
    home.setEnv("PYTHONHOME", QByteArray("/home/py"));
    home.setEnv("PYTHONDONTWRITEBYTECODE", std::nullopt);
    home.setEnv("MallocSpaceEfficient", QByteArray("0"));

    const PythonRuntime overridden{QStringLiteral("/dev/py"), PythonRuntime::defaultHomebrewPaths(), {}, std::nullopt, false};
    const QProcessEnvironment env = overridden.makeEnvironment();
    EXPECT_EQ(env.value(QStringLiteral("PYTHONPATH")), QStringLiteral("/extra"));
    EXPECT_EQ(env.value(QStringLiteral("PYTHONHOME")), QStringLiteral("/home/py"));
    EXPECT_FALSE(env.contains(QStringLiteral("PYTHONDONTWRITEBYTECODE")));
    EXPECT_EQ(env.value(QStringLiteral("MallocSpaceEfficient")), QStringLiteral("0"));
}

// The built application folder carries a working runtime: the interpreter it
// names starts under the environment it builds and imports from Resources.
TEST(PythonRuntimeBundle, builtApplicationRuntimeRuns)
{
    TempHome home;
    const PythonRuntime runtime = PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR));
    ASSERT_TRUE(runtime.isBundled);

    QProcess python;
    python.setProcessEnvironment(runtime.makeEnvironment());
    // With -c Python puts an empty entry at sys.path[0], so index 1 is the first PYTHONPATH
    // folder. The import makes the exit code nonzero if the vorn package cannot be loaded from
    // there.
    python.start(runtime.executable, {QStringLiteral("-c"), QStringLiteral("import sys, vorn; print(sys.path[1])")});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), runtime.pythonPath.first());
}

// A command of the server's tool starts as the server does: the runtime's
// interpreter and environment, the words unchanged after `-m vorn.cli`, and
// the base path in force rather than an inherited one. Typed in a terminal, it
// is not supervised, and a PATH folder this machine lacks is left out.
TEST(ServerCommandLine, runsTheServersModuleInTheServersEnvironment)
{
    TempHome home;
    home.setEnv("VORN_BASE_PATH", QByteArray("/inherited"));
    home.setEnv("VORN_SUPERVISED", QByteArray("menubar"));
    const QString present = home.file(QStringLiteral("tools/bin"));
    ASSERT_TRUE(QDir().mkpath(present));
    const QString absent = home.file(QStringLiteral("no/such/bin"));
    // The absent folder is put first on purpose: the command's PATH can begin with the present one
    // only if the absent one was dropped.
    const PythonRuntime bundled{QStringLiteral("/b/py"), {absent, present},
                                {QStringLiteral("/b/Resources"), QStringLiteral("/b/site")}, QStringLiteral("/b/home"), true};
    // The last word has a blank and a quote, which would be split or altered if the words went
    // through a shell or were joined into one string.
    const QStringList words {QStringLiteral("launch"), QStringLiteral("vibe"), QStringLiteral("--model"),
                             QStringLiteral("it's mine")};
    const ServerCommandLine command = ServerCommandLine::make(bundled, words, QStringLiteral("/data/base"));
    EXPECT_EQ(command.program, QStringLiteral("/b/py"));
    EXPECT_EQ(command.arguments, QStringList({QStringLiteral("-m"), QStringLiteral("vorn.cli")}) + words);
    EXPECT_EQ(command.environment.value(QStringLiteral("VORN_BASE_PATH")), QStringLiteral("/data/base"));
    // The server's environment from the same runtime is the measure: the Python variables and HOME
    // must agree with it, while VORN_SUPERVISED is set there and missing from the command, even
    // though this process inherited it.
    const QProcessEnvironment server = bundled.makeEnvironment();
    for (const char* name : {"PYTHONPATH", "PYTHONHOME", "HOME"})
        EXPECT_EQ(command.environment.value(QLatin1String(name)), server.value(QLatin1String(name))) << name;
    EXPECT_EQ(server.value(QStringLiteral("VORN_SUPERVISED")), QStringLiteral("menubar"));
    EXPECT_FALSE(command.environment.contains(QStringLiteral("VORN_SUPERVISED")));
    const QStringList path = command.environment.value(QStringLiteral("PATH")).split(u':');
    EXPECT_EQ(path.first(), present);
    EXPECT_FALSE(path.contains(absent));
    EXPECT_TRUE(server.value(QStringLiteral("PATH")).split(u':').contains(absent)) << "the server's own PATH is unchanged";
}

}
