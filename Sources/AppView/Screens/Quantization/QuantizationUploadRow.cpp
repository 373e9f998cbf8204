/*
 * Shows one upload task as a row and rebuilds its content whenever the task changes. The
 * constructor and setTask() store the task in `shown` and call build(), which replaces the
 * previous content and creates the buttons anew. Pointers from openButton() and closeButton() are
 * therefore good only until the next change. The close button reports back through the two
 * callbacks, with the id of the task shown at that moment.
 */
#include "AppView/Screens/Quantization/QuantizationUploadRow.h"

#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/Screens/Common/DownloadsParts.h"
#include "AppView/Screens/Quantization/QuantizationTaskParts.h"
#include "Shared/Localized.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QFont mono(qreal points) { return themeFont(points, QFont::Normal, true); }

}

QuantizationUploadRow::QuantizationUploadRow(const HFUploadTaskDTO& task, QuantizationUploadActions actions,
                                             QWidget* parent)
    : QWidget(parent)
    , shown(task)
    , actions(std::move(actions))
{
    // Needed before build(), because replaceBody() adds the content to the row's existing layout.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    build();
}

void QuantizationUploadRow::setTask(const HFUploadTaskDTO& task)
{
    // An unchanged task keeps its widgets, so repeated updates do not replace a button while the
    // user is pointing at it.
    if (task == shown)
        return;
    shown = task;
    build();
}

void QuantizationUploadRow::build()
{
    QVBoxLayout* column = QuantizationTaskParts::replaceBody(this, body);
    QHBoxLayout* head = QuantizationTaskParts::headLine(QStringLiteral("arrow.up.circle"), shown.modelName,
                                                        QuantizationTaskParts::uploadChip(shown));
    // The previous button belongs to the content just dropped. Cleared here, it stays null when
    // the task has no address that can be opened.
    open = nullptr;
    if (const std::optional<QUrl> url = shown.openableRepoUrl()) {
        // The lambda holds its own copy of the address, so it does not depend on the local
        // optional, which is gone after build().
        open = DownloadsParts::symbolButton(
            QStringLiteral("arrow.up.right.square"), 11,
            localized("quant.uploads.open", "Open", "Opens a published repository in the browser"),
            {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, shown.repoUrl,
            [url = *url] { QDesktopServices::openUrl(url); });
        head->addWidget(open);
    }
    close = QuantizationTaskParts::closeButton(
        shown.isActive() ? localized("quant.uploads.cancel.help", "Cancel", "Tooltip on the X button for an active upload")
                         : localized("quant.uploads.remove.help", "Remove", "Tooltip on the X button for a finished upload"),
        [this] { closePressed(); });
    head->addWidget(close);
    column->addLayout(head);

    // A running upload shows its repository beside the percentage, under the bar. Otherwise the
    // repository gets a line of its own, in a fainter colour, and an empty one gets no line.
    if (shown.isActive()) {
        column->addWidget(QuantizationTaskParts::progressBar(shown.progress));
        QHBoxLayout* progress = QuantizationTaskParts::progressLine(
            DownloadsParts::line(shown.repoId, mono(11), themeColor(&VORNTheme::textSecondary), Qt::ElideMiddle),
            localized("quant.uploads.percent", "%1%", "Progress of an upload: whole percent")
                .arg(QuantizationTaskParts::roundedPercent(shown.progress)));
        column->addLayout(progress);
    } else if (!shown.repoId.isEmpty()) {
        column->addWidget(
            DownloadsParts::line(shown.repoId, mono(11), themeColor(&VORNTheme::textTertiary), Qt::ElideMiddle));
    }
    QuantizationTaskParts::addError(column, shown.error);
}

// Decided at the press: a running upload is cancelled, anything else removed.
void QuantizationUploadRow::closePressed()
{
    if (shown.isActive())
        actions.cancel(shown.taskId);
    else
        actions.remove(shown.taskId);
}
