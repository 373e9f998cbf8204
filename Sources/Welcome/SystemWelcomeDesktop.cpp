#include "Welcome/SystemWelcomeDesktop.h"

#include "Widgets/FileDialogFit.h"

#include <QCoroProcess>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>

namespace {

// xdg-open answers once it handed the address over or gave up; one that
// runs the browser itself in the foreground has handed it over by then.
constexpr std::chrono::seconds kOpenerPatience {10};
// xdg-utils' status when no program is registered for the address.
constexpr int kNoMethodAvailable = 3;

}

std::optional<QString> SystemWelcomeDesktop::chooseFolder(const QString& prompt, const QString& message,
                                                          const QString& startFolder)
{
    QFileDialog dialog(dialogParent, message, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    FileDialogFit::apply(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QCoro::Task<WelcomeDesktop::Opening> SystemWelcomeDesktop::openURL(QUrl url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        co_return Opening::noBrowser;
    // Not owned by the wait: an opener still running after it ends on its own.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    auto starting = qCoro(process).waitForStarted(kOpenerPatience);
    const bool started = co_await starting;
    bool finished = false;
    if (started) {
        auto ending = qCoro(process).waitForFinished(kOpenerPatience);
        finished = co_await ending;
    }
    if (started && !finished && process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return Opening::opened;
    }
    const bool exited = started && process->exitStatus() == QProcess::NormalExit;
    const int status = exited ? process->exitCode() : -1;
    process->deleteLater();
    if (status == 0)
        co_return Opening::opened;
    co_return status == kNoMethodAvailable ? Opening::noBrowser : Opening::browserFailed;
}
