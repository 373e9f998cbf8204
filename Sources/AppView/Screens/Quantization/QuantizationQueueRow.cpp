/*
 * Draws one quantization job and rebuilds its contents when the job's data changes. setTask()
 * compares the new task with the one shown, rebuilds on a difference and otherwise updates just
 * the elapsed time. Button presses go out through the callbacks in the actions struct; the row
 * itself does not change or remove a job.
 */
#include "AppView/Screens/Quantization/QuantizationQueueRow.h"

#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/Screens/Common/DownloadsParts.h"
#include "AppView/Screens/Quantization/QuantizationTaskParts.h"
#include "Shared/Localized.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QFont mono(qreal points) { return themeFont(points, QFont::Normal, true); }

// Seconds since the epoch with the milliseconds as fraction: 1500 ms gives 1.5.
double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}

QuantizationQueueRow::QuantizationQueueRow(const ZQTaskDTO& task, QuantizationQueueActions actions, QWidget* parent)
    : QWidget(parent)
    , shown(task)
    , actions(std::move(actions))
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    build();
}

// An equal task keeps its widgets, so frequent updates do not replace a button under the pointer.
// The elapsed time depends on the clock as well as on the task, which is why it is written in
// either case.
void QuantizationQueueRow::setTask(const ZQTaskDTO& task)
{
    if (!(task == shown)) {
        shown = task;
        build();
    }
    elapsedLine->setText(elapsed());
}

QString QuantizationQueueRow::elapsed() const { return QuantizationTaskParts::elapsedText(shown.elapsedSeconds(now())); }

void QuantizationQueueRow::build()
{
    // From here on, the widget pointers of the previous build are out of date; each is set anew
    // below.
    QVBoxLayout* column = QuantizationTaskParts::replaceBody(this, body);
    QHBoxLayout* head = QuantizationTaskParts::headLine(QStringLiteral("sparkles"), shown.outputName,
                                                        QuantizationTaskParts::quantizationChip(shown));
    elapsedLine = DownloadsParts::line(elapsed(), mono(11), themeColor(&VORNTheme::textTertiary));
    head->addWidget(elapsedLine);
    // Cleared first because the button exists only for a completed job, and uploadButton() must
    // not return one from an earlier build.
    upload = nullptr;
    if (shown.statusValue() == ZQTaskDTO::Status::completed) {
        // The callback reads the task at the press, so it passes on the data shown then, not a
        // copy from when the button was made.
        upload = new VORNButton(localized("quant.queue.upload", "Upload to HF", "Opens the upload sheet for a job"),
                                {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                [this] { actions.upload(shown); });
        upload->setSymbol(QStringLiteral("arrow.up.circle"));
        upload->setToolTip(localized("quant.queue.upload.help", "Upload to Hugging Face Hub",
                                     "Tooltip of the upload button of a finished quant task"));
        head->addWidget(upload);
    }
    // The tooltip is fixed at build time. It still matches what closePressed() does, since a
    // changed task rebuilds the row.
    close = QuantizationTaskParts::closeButton(
        shown.isRunning() ? localized("quant.queue.cancel.help", "Cancel", "Tooltip on the X button for an active quant task")
                          : localized("quant.queue.remove.help", "Remove",
                                      "Tooltip on the X button for a finished quant task"),
        [this] { closePressed(); });
    head->addWidget(close);
    column->addLayout(head);

    if (shown.isRunning()) {
        column->addWidget(QuantizationTaskParts::progressBar(shown.progress));
        // The phase may be missing while the job runs; the line then gets a null widget for it and
        // still shows the percentage.
        ThemeText* phase = shown.phase.isEmpty() ? nullptr
                                                  : DownloadsParts::line(shown.phase, themeFont(11),
                                                                         themeColor(&VORNTheme::textSecondary));
        QHBoxLayout* progress = QuantizationTaskParts::progressLine(
            phase, QStringLiteral("%1%").arg(QuantizationTaskParts::roundedPercent(shown.progress)));
        column->addLayout(progress);
    }
    // Stands outside the running branch, so a job that has ended can show its error too.
    QuantizationTaskParts::addError(column, shown.error);
}

// Decided at the press: a running job is cancelled, anything else removed.
void QuantizationQueueRow::closePressed()
{
    if (shown.isRunning())
        actions.cancel(shown.taskId);
    else
        actions.remove(shown.taskId);
}
