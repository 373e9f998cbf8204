/*
 * Draws one download task in either of two layouts, chosen once at construction by its kind. The
 * build functions create the widgets with mostly empty texts, and showTask() then fills them from
 * the stored task; later updates go through setTask(), which stores the new task and calls
 * showTask() again without rebuilding. The buttons read the stored task when pressed, so they act
 * on its latest state.
 */
#include "AppView/Screens/Downloads/DownloadsTaskRow.h"

#include "AppView/Screens/Common/DownloadsParts.h"
#include "AppView/ViewModels/Common/DownloadsText.h"
#include "Shared/Localized.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusKeeper.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ReadableColor.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Style shared by the symbol-only buttons of both layouts.
constexpr VORNButtonStyle plainSmall{VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small};

QString showCardTip()
{
    return localized("downloads.button.show_card", "View model card", "Tooltip of the model card button");
}

// The bar runs from system blue to indigo.
const QList<QColor> barColors{QColor(10, 132, 255), QColor(94, 92, 230)};

}

DownloadsTaskRow::DownloadsTaskRow(Kind kind, const HFTaskDTO& task, DownloadsTaskActions actions, QWidget* parent)
    : QWidget(parent)
    , kind(kind)
    , shown(task)
    , actions(std::move(actions))
{
    // One of the builders has to run before showTask(), which uses the title, chip and error line
    // without checking for null.
    if (kind == Kind::active)
        buildActive();
    else
        buildRecent();
    showTask();
    // The chip's colour is the theme's; it is picked again when the theme changes.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this,
            [this] { DownloadsParts::setStatus(chip, shown); });
}

// Creates the widgets that only this layout has: speed, progress text, remaining time and the bar.
// The texts start empty because showTask() sets them right after.
void DownloadsTaskRow::buildActive()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(new SymbolView(QStringLiteral("icloud.and.arrow.down"), 12, readableColor(&VORNTheme::blueDot)));
    // The title takes all the spare width and is shortened in the middle, so the start and the end
    // of a long name both stay readable.
    title = DownloadsParts::line(QString(), themeFont(12, QFont::Normal, true), themeColor(&VORNTheme::text),
                                 Qt::ElideMiddle);
    titleLine->addWidget(title, 1);
    titleLine->addSpacing(4);
    speed = DownloadsParts::line(QString(), themeFont(11, QFont::Normal, true), readableColor(&VORNTheme::blueDot));
    titleLine->addWidget(speed);
    progressText =
        DownloadsParts::line(QString(), themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary));
    titleLine->addWidget(progressText);
    eta = DownloadsParts::line(QString(), themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary));
    titleLine->addWidget(eta);
    // The choice is made at the press, not when the row is built: a row created for a running task
    // that has since ended removes it instead of cancelling.
    auto* cancel = DownloadsParts::symbolButton(
        QStringLiteral("xmark"), 11, QString(), plainSmall,
        localized("downloads.cancel.help", "Cancel", "Tooltip of the button that cancels a download"), [this] {
            // Only a queued or running task can be cancelled; anything else is removed.
            if (DownloadsText::isActive(shown))
                actions.cancel(shown.taskId);
            else
                actions.remove(shown.taskId);
        });
    FocusKeeper::markRemover(cancel);
    titleLine->addWidget(cancel);
    column->addLayout(titleLine);

    // Starts at the task's real fraction, so a download already half done does not begin with an
    // empty bar.
    bar = new ProgressBar(DownloadsText::progressFraction(shown), barColors);
    column->addWidget(bar);

    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(12);
    chip = DownloadsParts::statusChip(shown);
    statusLine->addWidget(chip, 0, Qt::AlignTop);
    error = new ThemeText(QString(), themeFont(10.5, QFont::Normal, true), readableColor(&VORNTheme::redDot));
    error->setLines(ThemeText::Lines::wrap, 2);
    statusLine->addWidget(error, 1);
    statusLine->addStretch(0);
    column->addLayout(statusLine);
}

// Leaves speed, progress text, remaining time and bar uncreated; showTask() must not reach them
// for this kind.
void DownloadsTaskRow::buildRecent()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    chip = DownloadsParts::statusChip(shown);
    row->addWidget(chip);
    title = DownloadsParts::line(QString(), themeFont(12, QFont::Normal, true), themeColor(&VORNTheme::text),
                                 Qt::ElideMiddle);
    row->addWidget(title, 1);
    row->addSpacing(4);
    // Always created, and shown or hidden by showTask() as the task's state allows, so an update
    // needs no change of layout.
    retryButton = new VORNButton(localized("downloads.button.retry", "Retry", "Starts a failed download again"),
                                 {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                 [this] { actions.retry(shown.taskId); });
    row->addWidget(retryButton);
    row->addWidget(DownloadsParts::symbolButton(QStringLiteral("info.circle"), 11, QString(), plainSmall, showCardTip(),
                                                [this] { actions.showCard(shown.repoId); }));
    auto* remove = DownloadsParts::symbolButton(QStringLiteral("trash"), 11, QString(), plainSmall, QString(),
                                                [this] { actions.remove(shown.taskId); });
    // This button has neither a label nor a tooltip, so assistive tools would have no name to read
    // out without this one.
    remove->setAccessibleName(localized("downloads.button.remove", "Remove", "Accessible name of the remove button"));
    FocusKeeper::markRemover(remove);
    row->addWidget(remove);
    // Why a task failed, under its line: without it Retry is a guess.
    error = new ThemeText(QString(), themeFont(10.5, QFont::Normal, true), readableColor(&VORNTheme::redDot));
    // The name lets the error line be found among the row's children with findChild().
    error->setObjectName(QStringLiteral("task-error"));
    error->setLines(ThemeText::Lines::wrap, 2);
    column->addWidget(error);
}

void DownloadsTaskRow::setTask(const HFTaskDTO& task)
{
    // An equal task changes nothing on screen, so repeated updates cost no new layout. The id is
    // not compared with the old one: the row simply takes over whatever task it is given, and its
    // buttons follow.
    if (task == shown)
        return;
    shown = task;
    showTask();
}

void DownloadsTaskRow::showTask()
{
    title->setText(DownloadsText::taskTitle(shown));
    // The tooltip carries the whole title, since the line may show a shortened one.
    title->setToolTip(plainToolTip(title->text()));
    DownloadsParts::setStatus(chip, shown);
    error->setText(shown.error);
    // A hidden widget takes no room in a layout, so a task without an error leaves no blank line.
    error->setVisible(!shown.error.isEmpty());
    if (kind == Kind::recent) {
        retryButton->setVisible(DownloadsText::canRetry(shown));
        // A recent row ends here, because the widgets used below exist only in an active one.
        return;
    }
    const std::optional<QString> speedText = DownloadsText::speedText(shown);
    // Without a known speed the text is emptied and the label hidden, so no old figure stays
    // behind; the remaining time below is treated the same way.
    speed->setText(speedText.value_or(QString()));
    speed->setVisible(speedText.has_value());
    progressText->setText(DownloadsText::progressText(shown));
    const std::optional<QString> etaText = DownloadsText::etaText(shown);
    eta->setText(etaText.value_or(QString()));
    eta->setVisible(etaText.has_value());
    // The bar and the progress text are set from the same stored task in one pass, so they do not
    // disagree.
    bar->setProgress(DownloadsText::progressFraction(shown));
}
