/*
 * Turns the outcome of the launch-time shim check into at most one question and carries out the
 * reply. handleCLISetupResult reads the stored preferences, lets forResult pick the texts, awaits
 * the presenter and hands the chosen button to answer. The prompt carries its change as a closure,
 * so answer runs it without knowing which kind of result led there. No shell file or link is
 * touched before the user confirms.
 */
#include "Config/CLISetupPrompt.h"

#include "Config/CLIPathPromptPresenting.h"
#include "Config/ShellEnvWriter.h"
#include "Shared/Log.h"

#include <QFileInfo>

namespace {

const QString kParagraph = QStringLiteral("\n\n");

CLISetupPrompt pathExportPrompt(const QString& note)
{
    QString message = QStringLiteral(
        "Vorn installed the `vorn` command at ~/.vorn/bin/vorn, but that folder is not on your PATH.")
        + kParagraph
        + QStringLiteral("To make `vorn` available in new Terminal sessions, Vorn can add a small PATH block to "
                         "your shell init file. This only happens if you choose Update Shell File.");
    if (!note.isEmpty())
        message += kParagraph + note;
    return {QStringLiteral("Enable `vorn` in Terminal?"), message, QStringLiteral("Update Shell File"),
            [] { ShellEnvWriter::ensureCLIPathExport(); }};
}

// `pathExportInstalled` changes only the wording; the confirmed action is the same either way. A
// link /usr/local/bin/vorn gives the title "Move the `vorn` command out of /usr/local/bin?".
CLISetupPrompt legacyLinkPrompt(const QString& link, bool pathExportInstalled)
{
    const QString title = QStringLiteral("Move the `vorn` command out of ") + QFileInfo(link).path()
        + QStringLiteral("?");
    const QString message = QStringLiteral("An earlier version of Vorn created ") + link
        + QStringLiteral(". Vorn no longer puts files in shared folders like Homebrew's bin directory.") + kParagraph
        + (pathExportInstalled
               ? QStringLiteral("The `vorn` command already works through ~/.vorn/bin, so this link is no longer needed.")
               : QStringLiteral("Vorn can remove this link and add ~/.vorn/bin to PATH in your shell init file "
                                "instead. The `vorn` command keeps working in new Terminal sessions."));
    const QString confirmTitle = pathExportInstalled ? QStringLiteral("Remove Link")
                                                     : QStringLiteral("Remove Link and Update Shell File");
    // The closure copies `link` because it runs after this function's reference has ended. The
    // export comes first: if it throws, the link is still there and the command stays reachable
    // through it.
    return {title, message, confirmTitle, [link] {
                ShellEnvWriter::ensureCLIPathExport();
                ShellEnvWriter::removeLegacyPublicLink(link);
            }};
}

}

std::optional<CLISetupPrompt> CLISetupPrompt::forResult(const CLISetupResult& result, const CLIPathPrefs& prefs)
{
    if (prefs.suppressShellPathPrompt)
        return std::nullopt;
    switch (result.kind) {
    case CLISetupResult::Kind::ready:
        return std::nullopt;
    case CLISetupResult::Kind::needsPathExport:
        return pathExportPrompt(result.note);
    case CLISetupResult::Kind::legacyPublicLink:
        return legacyLinkPrompt(result.path, result.pathExportInstalled);
    }
    return std::nullopt;
}

void CLISetupPrompt::answer(Choice choice) const
{
    switch (choice) {
    case Choice::confirm:
        // Only VornError is caught; another exception would leave through the awaiting task. A
        // failure stores no preference, so the question can come up again.
        try {
            onConfirm();
        } catch (const VornError& error) {
            qCWarning(lcApp).noquote() << "Vorn: CLI path setup failed:" << error.description();
        }
        return;
    case Choice::dontAskAgain: {
        CLIPathPrefs prefs = ShellEnvWriter::readCLIPathPrefs();
        prefs.suppressShellPathPrompt = true;
        ShellEnvWriter::writeCLIPathPrefs(prefs);
        return;
    }
    case Choice::dismissNow:
        return;
    }
}

// `result` is taken by value so that it lives in the coroutine frame, while `presenter` is a
// reference and must outlive the wait for the user.
QCoro::Task<> CLISetupPrompt::handleCLISetupResult(CLISetupResult result, CLIPathPromptPresenting& presenter)
{
    const std::optional<CLISetupPrompt> prompt = forResult(result, ShellEnvWriter::readCLIPathPrefs());
    if (!prompt)
        co_return;
    auto asking = presenter.promptForCLIPathChange(prompt->title, prompt->message, prompt->confirmTitle);
    const Choice choice = co_await std::move(asking);
    prompt->answer(choice);
}
