// A replacement that cannot be written whole (a full disk, a file-size limit)
// keeps the old file byte for byte, and each writer's caller reports it where
// its user or its log would see it.
#include "AskAI/AskAIStore.h"
#include "Config/AppConfig.h"
#include "Config/CLIPathPromptPresenting.h"
#include "Config/ShellEnvWriter.h"
#include "Shared/VornError.h"

#include "Server/ServerTestSupport.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Support/WriteFaults.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using namespace TestFiles;
using Choice = CLISetupPrompt::Choice;
using namespace WriteFaults;

// Answers the shell-path question with "Update Shell File".
class AnsweringPresenter : public CLIPathPromptPresenting {
public:
    // Answers at once, whatever the three texts say, so the bashrc caller runs through to the
    // write with nobody to ask.
    QCoro::Task<Choice> promptForCLIPathChange(QString, QString, QString) override { co_return Choice::confirm; }
};

// One caller of the writer: the file it replaces, what was there, and the
// change that rewrites it; `change` returns what the user or the log is told.
struct Caller {
    const char* name;
    // Relative to the fault's folder, not to the temp home; the test joins the two.
    QString relativePath;
    QByteArray old;
    // May be empty. Runs once the old file is in place and before the fault is armed.
    std::function<void(TempHome&, const QString& folder)> prepare;
    // Gets the same folder that relativePath is joined to, so both must name one file. An empty
    // result means nothing was reported.
    std::function<QString(const QString& folder)> change;
    // Asked only when the fault gives no reason, that is, when the write should succeed.
    std::function<bool(const QByteArray&)> isNew;  // whether the bytes hold the change
    // The words directly before the file's path in the report, hence the trailing space.
    QString reportLead;
};

QString loggedLines(const LogCapture& log) { return log.lines().join(QLatin1Char('\n')); }

const Caller kCallers[] = {
    {"settingsThroughAppConfig", QStringLiteral("base/settings.json"),
     R"({"server": {"port": 9123, "auto_start_on_launch": true}, "auth": {"api_key": "k"}, "mystery": 1})",
     {},
     [](const QString& folder) {
         // Port and key repeat the old file's values, so auto_start_on_launch, going from true to
         // false, is the one setting that changes.
         AppConfig config;
         config.basePath = folder + QStringLiteral("/base");
         config.port = 9123;
         config.apiKey = QStringLiteral("k");
         config.autoStartOnLaunch = false;
         try {
             config.save();
         } catch (const VornError& error) {
             return error.description();
         }
         return QString();
     },
     [](const QByteArray& bytes) {
         const QJsonObject root = QJsonDocument::fromJson(bytes).object();
         // The config above never sets "mystery", so it can only come from the old file: saving
         // has to carry unknown keys over.
         return root[QStringLiteral("server")][QStringLiteral("auto_start_on_launch")] == QJsonValue(false)
             && root[QStringLiteral("mystery")] == QJsonValue(1);
     },
     QStringLiteral("Could not write ")},
    {"bashrcThroughTheShellPathQuestion", QStringLiteral(".bashrc"), "alias ll='ls -l'\nexport EDITOR=vi\n",
     [](TempHome& home, const QString& folder) {
         // HOME has to be the fault's folder, because the test reads the .bashrc there and not one
         // in the temp home.
         home.setEnv("HOME", QFile::encodeName(folder));
         home.setEnv("SHELL", QByteArray("/bin/bash"));
     },
     [](const QString&) {
         LogCapture log;
         AnsweringPresenter presenter;
         // Runs the task to its end here, while the presenter and the log capture it needs are
         // still alive.
         runTask(CLISetupPrompt::handleCLISetupResult(CLISetupResult::needsPathExport(QString()), presenter));
         return loggedLines(log);
     },
     [](const QByteArray& bytes) {
         // The old lines must still open the file, with the shim's block added to them rather than
         // replacing them.
         return bytes.startsWith("alias ll='ls -l'\nexport EDITOR=vi\n")
             && bytes.contains(ShellEnvWriter::cliShimBeginMarker.toUtf8());
     },
     QStringLiteral("Vorn: CLI path setup failed: Could not write ")},
    {"askAIThroughItsStore", QStringLiteral("Vorn/ask-ai.json"), R"({"enabled": false, "defaultModel": "qwen"})",
     {},
     [](const QString& folder) {
         LogCapture log;
         AskAIStore store(folder + QStringLiteral("/Vorn/ask-ai.json"));
         store.update([](AskAIPrefs& prefs) { prefs.enabled = true; });
         // The log is read on the next line, so a failed save has to be logged by the time this
         // returns.
         store.flush();
         return loggedLines(log);
     },
     [](const QByteArray& bytes) {
         const std::optional<AskAIPrefs> prefs = AskAIPrefs::fromJson(bytes);
         // The update touches only `enabled`; "qwen" shows that the stored model survived the
         // rewrite.
         return prefs && prefs->enabled && prefs->defaultModel == QStringLiteral("qwen");
     },
     QStringLiteral("Vorn: Ask AI preferences could not be saved: Could not write ")},
};

struct FailedWriteCase {
    Caller caller;
    // A factory, because test parameters are copied and a unique_ptr cannot be; each test builds
    // its own fault when it runs.
    std::function<std::unique_ptr<Fault>()> fault;
    const char* faultName;
};

void PrintTo(const FailedWriteCase& c, std::ostream* out) { *out << c.caller.name << '/' << c.faultName; }

class FailedWrite : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(FailedWrite, KeepsTheOldFileAndIsReported)
{
    const Caller& caller = GetParam().caller;
    TempHome home;
    // Declared after the home, so the fault is destroyed first, while the home still exists.
    const std::unique_ptr<Fault> fault = GetParam().fault();
    if (!fault->available())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const QString file = QDir(fault->folder()).filePath(caller.relativePath);
    writeText(file, caller.old);
    if (caller.prepare)
        caller.prepare(home, fault->folder());
    // Armed last: the old file and the preparation need writes that still work. A fatal failure
    // while arming ends the test here.
    ASSERT_NO_FATAL_FAILURE(fault->arm());

    const QString report = caller.change(fault->folder());

    // An empty reason marks the control run. It proves that the change really rewrites the file;
    // without it, a caller that never wrote anything would also pass the unchanged-file check
    // below.
    if (fault->reason().isEmpty()) {
        EXPECT_TRUE(caller.isNew(readText(file))) << readText(file).toStdString();
        EXPECT_FALSE(report.contains(caller.reportLead)) << report.toStdString();
        return;
    }
    EXPECT_EQ(readText(file), caller.old);
    // For the settings caller this looks for "Could not write " followed by the folder and
    // "/base/settings.json", so the report has to name the file that was kept.
    EXPECT_TRUE(report.contains(caller.reportLead + file)) << report.toStdString();
    EXPECT_TRUE(report.contains(fault->reason())) << report.toStdString();
}

std::vector<FailedWriteCase> failedWriteCases()
{
    std::vector<FailedWriteCase> cases;
    // Three callers with three faults each give nine cases.
    for (const Caller& caller : kCallers) {
        cases.push_back({caller, [] { return std::make_unique<NoFault>(); }, "noFault"});
        cases.push_back({caller, [] { return std::make_unique<FileSizeLimit>(); }, "fileSizeLimit"});
        cases.push_back({caller, [] { return std::make_unique<FullDisk>(); }, "fullDisk"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Callers, FailedWrite, ::testing::ValuesIn(failedWriteCases()),
                         [](const auto& info) {
                             // Gives names such as settingsThroughAppConfig_fullDisk; the
                             // underscore is used because a slash is not valid in a test name.
                             return std::string(info.param.caller.name) + '_' + info.param.faultName;
                         });

}
