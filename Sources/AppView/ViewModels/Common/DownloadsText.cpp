/*
 * Turns download tasks and model records into the text and numbers their rows show. Server figures
 * are checked before formatting, so negative or non-finite values become a dash, zero progress or
 * no text at all. Status questions go through the task's parsed status, which is empty for a word
 * the client does not know. Both model lines share one list of parts and differ in what they do
 * when it is empty.
 */
#include "AppView/ViewModels/Common/DownloadsText.h"

#include "Shared/Localized.h"
#include "Theme/CountFormat.h"
#include "Theme/FormatBytes.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString separator = QStringLiteral(" · ");

// A negative size stands for no usable figure and shows as a dash; zero is still formatted.
QString sizeText(qint64 bytes)
{
    return bytes < 0 ? QStringLiteral("—") : formatBytes(bytes);
}

QString capitalisedWords(const QString& text)
{
    QStringList words = text.split(u' ');
    for (QString& word : words) {
        word = word.toLower();
        // Two spaces in a row produce an empty word, which has no first character to raise. It is
        // kept, so the spacing survives the join.
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(u' ');
}

// Clamped before any conversion: a server figure outside 0...100 or not a
// number must not turn into an undefined integer.
double clampedPercent(const HFTaskDTO& task)
{
    return std::isfinite(task.progress) ? std::clamp(task.progress, 0.0, 100.0) : 0.0;
}

QStringList describingParts(const HFModelInfo& model)
{
    QStringList parts;
    if (model.paramsFormatted && !model.paramsFormatted->isEmpty())
        parts << *model.paramsFormatted;
    if (model.sizeFormatted && !model.sizeFormatted->isEmpty())
        parts << *model.sizeFormatted;
    // The presence of an architecture is what marks the model as GGUF here.
    if (model.architecture)
        parts << QStringLiteral("GGUF · ") + *model.architecture;
    return parts;
}

}

namespace DownloadsText {

bool isActive(const HFTaskDTO& task)
{
    // An unknown status is an empty optional and equals neither value, so such a task is not
    // active, and canRetry refuses it in the same way. A paused task falls in neither group.
    const auto status = task.statusValue();
    return status == HFTaskDTO::Status::pending || status == HFTaskDTO::Status::downloading;
}

bool canRetry(const HFTaskDTO& task)
{
    const auto status = task.statusValue();
    return status == HFTaskDTO::Status::failed || status == HFTaskDTO::Status::cancelled;
}

QString taskTitle(const HFTaskDTO& task)
{
    if (!task.ggufFiles || task.ggufFiles->isEmpty())
        return task.repoId;
    return task.repoId + separator + task.ggufFiles->join(QStringLiteral(", "));
}

double progressFraction(const HFTaskDTO& task)
{
    return clampedPercent(task) / 100.0;
}

QString progressText(const HFTaskDTO& task)
{
    // Cuts the fraction off instead of rounding, so 99.9 shows as 99% and 100% appears only when
    // the figure reaches it.
    const int percent = int(clampedPercent(task));
    return localized("downloads.progress.bytes", "%1% · %2 of %3",
                     "Progress of a download: whole percent, bytes downloaded, bytes in all")
        .arg(percent)
        .arg(sizeText(task.downloadedSize), sizeText(task.totalSize));
}

std::optional<QString> speedText(const HFTaskDTO& task)
{
    // Filters the raw number before the task formats it. An absent speed passes on, and the task
    // decides what to return.
    if (task.speedBps && (!std::isfinite(*task.speedBps) || *task.speedBps < 0))
        return std::nullopt;
    return task.speedText();
}

std::optional<QString> etaText(const HFTaskDTO& task)
{
    // A negative estimate gives no text, while zero is passed on.
    if (task.etaSeconds && *task.etaSeconds < 0)
        return std::nullopt;
    const std::optional<QString> eta = task.etaText();
    if (!eta)
        return std::nullopt;
    return localized("downloads.progress.eta", "%1 left", "Time a download still needs").arg(*eta);
}

QString statusLabel(const HFTaskDTO& task)
{
    const auto status = task.statusValue();
    // A status the client does not know is still shown, from the server's own word: "on HOLD"
    // becomes "On Hold".
    if (!status)
        return capitalisedWords(task.status);
    switch (*status) {
    case HFTaskDTO::Status::pending:
        return localized("downloads.status.queued", "Queued", "Status of a download waiting to start");
    case HFTaskDTO::Status::downloading:
        return localized("downloads.status.downloading", "Downloading", "Status of a running download");
    case HFTaskDTO::Status::completed:
        return localized("downloads.status.completed", "Completed", "Status of a finished download");
    case HFTaskDTO::Status::failed:
        return localized("downloads.status.failed", "Failed", "Status of a failed download");
    case HFTaskDTO::Status::cancelled:
        return localized("downloads.status.cancelled", "Cancelled", "Status of a cancelled download");
    // Leaves the switch for the return after it, which also gives the function a value on every
    // path.
    case HFTaskDTO::Status::paused:
        break;
    }
    return localized("downloads.status.paused", "Paused", "Status of a paused download");
}

std::optional<QString> searchSecondaryLine(const HFModelInfo& model)
{
    // Returns nothing when no part is known, so the caller can drop the line; the suggested line
    // shows a dash instead.
    const QStringList parts = describingParts(model);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(separator);
}

QString suggestedSecondaryLine(const HFModelInfo& model)
{
    QStringList parts = describingParts(model);
    // Tests for presence, not size, so a count of zero is shown too.
    if (model.downloads)
        parts << countText(*model.downloads) + QStringLiteral(" ↓");
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(separator);
}

QString countText(qint64 count)
{
    // Uses the application's default locale, so the number follows the user's conventions.
    return CountFormat::scaled(count, QLocale());
}

}
