// The launch's shell-path question: which result asks what, how the stored
// answer silences it, and what each button leaves in a real home.
#include "Config/CLIPathPromptPresenting.h"
#include "Config/ShellEnvWriter.h"

#include "Server/ServerTestSupport.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

using namespace TestFiles;
using Choice = CLISetupPrompt::Choice;

// The three strings a presenter is handed, compared as one value so that a test can check the
// whole question in a single expectation.
struct Texts {
    QString title;
    QString message;
    QString confirmTitle;
    bool operator==(const Texts&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Texts. Without
// it a failed comparison would not show the three texts in readable form.
void PrintTo(const Texts& texts, std::ostream* out)
{
    *out << '[' << texts.title.toStdString() << " | " << texts.message.toStdString() << " | "
         << texts.confirmTitle.toStdString() << ']';
}

// Answers every question with `choice` and remembers what it was asked.
class AnsweringPresenter : public CLIPathPromptPresenting {
public:
    explicit AnsweringPresenter(Choice choice) : m_choice(choice) {}
    // Questions in the order they were put. An empty list means the prompt code finished without
    // reaching the presenter.
    std::vector<Texts> asked;

    // Finishes without suspending: the question is recorded first, then the fixed answer is
    // returned, so a test can check what was asked whatever the answer led to.
    QCoro::Task<Choice> promptForCLIPathChange(QString title, QString message, QString confirmTitle) override
    {
        asked.push_back({title, message, confirmTitle});
        co_return m_choice;
    }

private:
    Choice m_choice;
};

// The expected wording is spelled out here and not taken from the prompt code, so a change of text
// there has to be repeated here.
const QString kPathExportTitle = QStringLiteral("Enable `vorn` in Terminal?");
const QString kPathExportMessage = QStringLiteral(
    "Vorn installed the `vorn` command at ~/.vorn/bin/vorn, but that folder is not on your PATH.\n\n"
    "To make `vorn` available in new Terminal sessions, Vorn can add a small PATH block to your shell init file. "
    "This only happens if you choose Update Shell File.");
const QString kLegacyTitle = QStringLiteral("Move the `vorn` command out of /usr/local/bin?");
const QString kLegacyLead = QStringLiteral(
    "An earlier version of Vorn created /usr/local/bin/vorn. Vorn no longer puts files in shared folders like "
    "Homebrew's bin directory.\n\n");

// One row of the text table. The name becomes part of the test's name, so it may hold letters and
// digits but no spaces; an empty expected value means that the result must lead to no question.
struct TextCase {
    const char* name;
    CLISetupResult result;
    std::optional<Texts> expected;
};

class CLISetupPromptTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(CLISetupPromptTexts, matchTheResult)
{
    // Default preferences do not suppress anything, so the outcome depends on the result alone.
    // Suppression is covered by the flow tests below.
    const auto prompt = CLISetupPrompt::forResult(GetParam().result, CLIPathPrefs{});
    // This has to be an ASSERT: once both sides agree, a present prompt guarantees that expected
    // can be dereferenced below. For "ready" both are empty and the body is skipped.
    ASSERT_EQ(prompt.has_value(), GetParam().expected.has_value());
    if (prompt) {
        // The extra parentheses keep the commas inside the braces from being read as separators
        // between macro arguments.
        EXPECT_EQ((Texts{prompt->title, prompt->message, prompt->confirmTitle}), *GetParam().expected);
    }
}

// The rows cover both forms of each question. An empty note adds nothing to the PATH message,
// while a note follows it after a blank line. For a legacy link the Boolean picks the wording:
// true means the PATH block is already in place, so the button offers just the removal, and false
// means it offers both changes.
INSTANTIATE_TEST_SUITE_P(
    Results, CLISetupPromptTexts,
    ::testing::Values(
        TextCase{"ready", CLISetupResult::ready(QStringLiteral("/home/u/.vorn/bin/vorn")), std::nullopt},
        TextCase{"pathExportWithoutNote", CLISetupResult::needsPathExport(QString()),
                 Texts{kPathExportTitle, kPathExportMessage, QStringLiteral("Update Shell File")}},
        TextCase{"pathExportWithNote",
                 CLISetupResult::needsPathExport(QStringLiteral("/usr/local/bin/vorn is a different vorn install.\n"
                                                                "/opt/homebrew/bin/vorn is a different vorn install.")),
                 Texts{kPathExportTitle,
                       kPathExportMessage + QStringLiteral("\n\n/usr/local/bin/vorn is a different vorn install.\n"
                                                           "/opt/homebrew/bin/vorn is a different vorn install."),
                       QStringLiteral("Update Shell File")}},
        TextCase{"legacyLinkWithPathBlock", CLISetupResult::legacyPublicLink(QStringLiteral("/usr/local/bin/vorn"), true),
                 Texts{kLegacyTitle,
                       kLegacyLead + QStringLiteral("The `vorn` command already works through ~/.vorn/bin, so this "
                                                    "link is no longer needed."),
                       QStringLiteral("Remove Link")}},
        TextCase{"legacyLinkWithoutPathBlock",
                 CLISetupResult::legacyPublicLink(QStringLiteral("/usr/local/bin/vorn"), false),
                 Texts{kLegacyTitle,
                       kLegacyLead + QStringLiteral("Vorn can remove this link and add ~/.vorn/bin to PATH in your "
                                                    "shell init file instead. The `vorn` command keeps working in "
                                                    "new Terminal sessions."),
                       QStringLiteral("Remove Link and Update Shell File")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the whole question, from stored preferences to changed files, inside a temporary home, so
// the tests can look at the files each answer leaves behind.
class CLISetupPromptFlow : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are computed from it, and members are
    // initialised in the order they are declared.
    TempHome home;
    QString prefsFile = QDir(home.dataHome()).filePath(QStringLiteral("Vorn/cli-path-prefs.json"));
    QString bashrc = home.file(QStringLiteral(".bashrc"));

    // With bash as the shell the PATH block goes to .bashrc, which is the file these tests
    // inspect.
    void SetUp() override { home.setEnv("SHELL", QByteArray("/bin/bash")); }

    // Puts one result through the prompt code with a presenter that gives the same answer to
    // everything, and returns what was asked. The presenter is a local that the task refers to, so
    // the task has to be finished before this returns.
    std::vector<Texts> handle(const CLISetupResult& result, Choice answer)
    {
        AnsweringPresenter presenter(answer);
        runTask(CLISetupPrompt::handleCLISetupResult(result, presenter));
        return presenter.asked;
    }

    // An old shared-bin link to the shim, as earlier versions left it.
    QString makeLegacyLink()
    {
        const QString folder = home.file(QStringLiteral("shared/bin"));
        QDir().mkpath(folder);
        const QString link = QDir(folder).filePath(QStringLiteral("vorn"));
        // The shim itself is not created here, so the link dangles, and tests must look for it
        // with isSymLink() because exists() follows the link. QFile::link fails if the name is
        // already taken, so a second call works only after the first link is gone.
        EXPECT_TRUE(QFile::link(ShellEnvWriter::cliShimURL(), link));
        return link;
    }
};

TEST_F(CLISetupPromptFlow, storedAnswerSilencesOnlyWhenItSaysSo)
{
    // Only the JSON Boolean true silences the question. Text that does not parse and the string
    // "true" both count as no answer, so a damaged file leads to one question too many and not to
    // silence.
    const struct {
        const char* name;
        std::optional<QByteArray> prefs;  // none: no file
        bool suppressed;
    } states[] = {
        {"no file", std::nullopt, false},
        {"not JSON", QByteArray("{suppressShellPathPrompt: true"), false},
        {"not a Boolean", QByteArray(R"({"suppressShellPathPrompt":"true"})"), false},
        {"false", QByteArray(R"({"suppressShellPathPrompt":false})"), false},
        {"true", QByteArray(R"({"suppressShellPathPrompt":true})"), true},
    };
    const struct {
        const char* name;
        CLISetupResult result;
        bool asks;
    } results[] = {
        {"ready", CLISetupResult::ready(ShellEnvWriter::cliShimURL()), false},
        {"needsPathExport", CLISetupResult::needsPathExport(QString()), true},
        {"legacyPublicLink", CLISetupResult::legacyPublicLink(QStringLiteral("/usr/local/bin/vorn"), false), true},
    };
    for (const auto& state : states) {
        // Clears the file of the previous state, so that "no file" really means none whatever the
        // order of the rows.
        QFile::remove(prefsFile);
        if (state.prefs)
            writeText(prefsFile, *state.prefs);
        // All three results can share one stored state because dismissNow writes no preferences.
        for (const auto& result : results) {
            SCOPED_TRACE(std::string(state.name) + " / " + result.name);
            // One question is expected when the result asks and the state does not suppress. For
            // example, "false" with needsPathExport gives 1, "true" with needsPathExport gives 0,
            // and "ready" gives 0 in every state.
            EXPECT_EQ(handle(result.result, Choice::dismissNow).size(), result.asks && !state.suppressed ? 1u : 0u);
        }
    }
}

TEST_F(CLISetupPromptFlow, dontAskAgainIsRememberedAndDismissNowIsNot)
{
    const CLISetupResult result = CLISetupResult::needsPathExport(QString());

    EXPECT_EQ(handle(result, Choice::dismissNow).size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(prefsFile));
    EXPECT_FALSE(QFileInfo::exists(bashrc));
    // The same result is handled again with nothing stored in between, which stands for another
    // launch.
    EXPECT_EQ(handle(result, Choice::dismissNow).size(), 1u) << "asked again on the next launch";

    EXPECT_EQ(handle(result, Choice::dontAskAgain).size(), 1u);
    // Read back through the writer first, then straight from the JSON below, so that the key name
    // and the Boolean type on disk are checked as well.
    EXPECT_EQ(ShellEnvWriter::readCLIPathPrefs(), CLIPathPrefs{true});
    EXPECT_EQ(readJson(prefsFile).value(QStringLiteral("suppressShellPathPrompt")).toBool(false), true);
    EXPECT_FALSE(QFileInfo::exists(bashrc));
    // The presenter would confirm here, but the stored answer stops the flow before it is
    // consulted, so the list stays empty. The next line shows that the one setting also covers the
    // legacy link question.
    EXPECT_TRUE(handle(result, Choice::confirm).empty());
    EXPECT_TRUE(handle(CLISetupResult::legacyPublicLink(makeLegacyLink(), false), Choice::confirm).empty());
}

TEST_F(CLISetupPromptFlow, confirmingThePathExportAddsTheBlockOnce)
{
    writeText(bashrc, "alias ll='ls -l'\n");
    EXPECT_EQ(handle(CLISetupResult::needsPathExport(QString()), Choice::confirm).size(), 1u);
    EXPECT_EQ(readText(bashrc), "alias ll='ls -l'\n" + ShellEnvWriter::pathBlock());
    // The result is passed in ready made, so the question comes up a second time although the
    // block is already there. Confirming again must find the block and leave the file byte for
    // byte as it was.
    EXPECT_EQ(handle(CLISetupResult::needsPathExport(QString()), Choice::confirm).size(), 1u);
    EXPECT_EQ(readText(bashrc), "alias ll='ls -l'\n" + ShellEnvWriter::pathBlock());
    EXPECT_FALSE(QFileInfo::exists(prefsFile)) << "confirming does not silence later questions";
}

TEST_F(CLISetupPromptFlow, confirmingALegacyLinkMovesTheCommandHome)
{
    // Both passes must end with the same start-up file, holding exactly one block: without a block
    // confirming adds it, and with one it is kept and not repeated.
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "path block installed" : "no path block");
        // Removes what the previous pass wrote; otherwise the order of the two passes would
        // matter.
        QFile::remove(bashrc);
        if (installed)
            writeText(bashrc, ShellEnvWriter::pathBlock());
        const QString link = makeLegacyLink();
        EXPECT_EQ(handle(CLISetupResult::legacyPublicLink(link, installed), Choice::confirm).size(), 1u);
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link is gone";
        EXPECT_EQ(readText(bashrc), ShellEnvWriter::pathBlock());
    }
}

TEST_F(CLISetupPromptFlow, aFailedChangeIsLoggedAndChangesNothing)
{
    // A start-up file that cannot be read: the block cannot go in, and the
    // link must stay since the command would otherwise stop working.
    QDir().mkpath(bashrc);
    // One link serves both cases, since neither may remove it.
    const QString link = makeLegacyLink();
    const struct {
        const char* name;
        CLISetupResult result;
    } cases[] = {
        {"path export", CLISetupResult::needsPathExport(QString())},
        {"legacy link", CLISetupResult::legacyPublicLink(link, false)},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.name);
        // A fresh capture for each case, so the count of one below cannot include the line logged
        // by the case before.
        LogCapture log;
        EXPECT_EQ(handle(failing.result, Choice::confirm).size(), 1u);
        const QStringList lines = log.linesContaining(QStringLiteral("Vorn: CLI path setup failed: "));
        // An ASSERT, because first() below needs a line to exist; on failure the whole log is
        // printed.
        ASSERT_EQ(lines.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Vorn: CLI path setup failed: Could not read ") + bashrc))
            << lines.first().toStdString();
        // For the legacy case this fixes the order of the two steps: the block has to be written
        // before the link is removed, so a failed write leaves the link in place.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // A failed change is not stored as an answer, so the question can come up again.
        EXPECT_FALSE(QFileInfo::exists(prefsFile));
    }
}

}
