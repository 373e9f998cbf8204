/*
 * Builds the parts of a conversation turn once, all hidden, then fills and shows the ones each
 * display call needs. display is the entry point and hands images, tool calls and the answer to
 * helpers that reuse what is already on screen. The remembered image ids, answer length and copy
 * key let it run on every streaming update without rebuilding everything. The screenshot buttons
 * only emit their answer; the row stays until a later display call says the question is over.
 */
#include "AskAI/Views/AskAITurnView.h"

#include "AskAI/Views/AskAIClampedText.h"
#include "AskAI/Views/AskAIMarkdown.h"
#include "AskAI/Views/AskAIThinkingView.h"
#include "AskAI/Views/AskAIToolActivityRow.h"
#include "AskAI/Views/ImageThumbnail.h"
#include "Shared/Localized.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/PlainToolTip.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNTheme.h"
#include "Widgets/MarkdownView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int questionLines = 4;
constexpr int errorLines = 3;
constexpr qreal imageSide = 40;
constexpr qreal smallSpinner = 16;

QHBoxLayout* bareRow(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// The colour is named by a pointer to a VORNTheme member, so callers pick a theme entry rather
// than pass a fixed colour.
ThemeText* oneLine(const QString& text, qreal size, QColor VORNTheme::*color, QWidget* parent)
{
    auto* label = new ThemeText(text, themeFont(size), themeColor(color), parent);
    label->setLines(ThemeText::Lines::single);
    return label;
}

}

// Several initialisers use earlier members as parents, such as imageRow for imageLayout and footer
// for stopped. C++ initialises members in declaration order, so the header has to declare the
// parents first.
AskAITurnView::AskAITurnView(QWidget* parent)
    : QWidget(parent)
    , imageRow(new QWidget(this))
    , imageLayout(bareRow(imageRow, 6))
    , question(new AskAIClampedText(themeFont(13), themeColor(&VORNTheme::textSecondary), questionLines, this))
    , activityColumn(new QWidget(this))
    , activityLayout(new QVBoxLayout(activityColumn))
    , screenshotRow(new QWidget(this))
    , thinking(new AskAIThinkingView(this))
    , answer(new MarkdownView(AskAIMarkdown::answerTheme(), this))
    , spinner(new Spinner(smallSpinner, themeColor(&VORNTheme::textSecondary), this))
    , errorRow(new QWidget(this))
    , error(new AskAIClampedText(themeFont(12), themeColor(&VORNTheme::redDot), errorLines, errorRow))
    , footer(new QWidget(this))
    , stopped(oneLine(localized("askai.turn.stopped", "Stopped", "Footer of a stopped turn"), 11, &VORNTheme::textTertiary, footer))
    , autoCopiedLabel(new QWidget(footer))
    , copy(new CopyIconButton({}, {}, localized("askai.copy.answer", "Copy answer", "Help of a turn's copy button"), footer))
{
    // This trailing stretch keeps thumbnails to the left and is the one item showImages leaves in
    // the layout.
    imageLayout->addStretch(1);
    activityLayout->setContentsMargins(0, 0, 0, 0);
    activityLayout->setSpacing(4);

    // The question before a screenshot in a turn that has read the web.
    auto* ask = bareRow(screenshotRow, 8);
    auto* askText = new ThemeText(localized("askai.screenshot.question",
                                            "This answer has read text from the web. Let it look at your screen?",
                                            "Asked before a screenshot in a turn that used web results"),
                                  themeFont(12), themeColor(&VORNTheme::text), screenshotRow);
    ask->addWidget(new SymbolView(QStringLiteral("camera.viewfinder"), 12, themeColor(&VORNTheme::warningText), screenshotRow),
                   0, Qt::AlignVCenter);
    ask->addWidget(askText, 1, Qt::AlignVCenter);
    const VORNButtonStyle small{VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small};
    ask->addWidget(new VORNButton(localized("askai.screenshot.deny", "Don't Allow", "Declines the screenshot"), small,
                                  [this] { emit screenshotAnswered(false); }, screenshotRow),
                   0, Qt::AlignVCenter);
    ask->addWidget(new VORNButton(localized("askai.screenshot.allow", "Allow", "Allows the screenshot"), small,
                                  [this] { emit screenshotAnswered(true); }, screenshotRow),
                   0, Qt::AlignVCenter);

    auto* errorLayout = bareRow(errorRow, 5);
    auto* errorMark = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12, themeColor(&VORNTheme::redDot), errorRow);
    errorLayout->addWidget(errorMark, 0, Qt::AlignTop);
    errorLayout->addWidget(error, 1);
    // One text line high and aligned to the top, the mark stays beside the first line when the
    // error wraps.
    errorMark->setFixedHeight(QFontMetrics(themeFont(12)).lineSpacing());

    auto* copiedLayout = bareRow(autoCopiedLabel, 4);
    copiedLayout->addWidget(new SymbolView(QStringLiteral("checkmark"), 11, themeColor(&VORNTheme::successText), autoCopiedLabel));
    copiedLayout->addWidget(oneLine(localized("askai.copied", "Copied to clipboard", "Footer note after a copy"), 11,
                                    &VORNTheme::successText, autoCopiedLabel));
    auto* footerLayout = bareRow(footer, 8);
    footerLayout->addWidget(stopped, 0, Qt::AlignVCenter);
    footerLayout->addWidget(autoCopiedLabel, 0, Qt::AlignVCenter);
    footerLayout->addStretch(1);
    footerLayout->addWidget(copy, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(imageRow);
    column->addWidget(question);
    column->addWidget(activityColumn);
    column->addWidget(screenshotRow);
    column->addWidget(thinking);
    column->addWidget(answer);
    column->addWidget(spinner, 0, Qt::AlignLeft);
    column->addWidget(errorRow);
    column->addWidget(footer);
    column->addStretch(1);
    // Rows without wrapping text keep their height; any spare height goes below the turn.
    for (QWidget* row : {imageRow, activityColumn, footer})
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Hidden parts take no room in the column, so a turn not yet displayed is blank. The casts
    // give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* part : {imageRow, static_cast<QWidget*>(question), activityColumn, screenshotRow,
                          static_cast<QWidget*>(thinking), static_cast<QWidget*>(answer), static_cast<QWidget*>(spinner),
                          errorRow, footer})
        part->hide();
}

void AskAITurnView::showImages(const QList<AskAIImage>& images)
{
    QList<QUuid> ids;
    for (const AskAIImage& image : images)
        ids << image.id;
    // Images are compared by id and order, not by pixels: the same ids keep their thumbnails, and
    // any difference rebuilds the whole row. A changed picture therefore needs a new id to be
    // redrawn.
    if (ids != imageIDs) {
        imageIDs = ids;
        // Stops at one item to spare the stretch: two thumbnails make a count of three, so the
        // loop runs twice. takeAt gives up the layout item but does not delete its widget, hence
        // both deletes.
        while (imageLayout->count() > 1) {
            QLayoutItem* item = imageLayout->takeAt(0);
            delete item->widget();
            delete item;
        }
        for (qsizetype index = 0; index < images.size(); ++index)
            imageLayout->insertWidget(int(index), new ImageThumbnail(images[index], imageSide, imageRow), 0, Qt::AlignVCenter);
    }
    imageRow->setVisible(!images.isEmpty());
}

void AskAITurnView::showActivities(const QList<AskAIToolActivity>& activities)
{
    // Rows are matched to calls by position. Going from three calls to one deletes the last two
    // rows, and deleting a widget also takes it out of its layout. The rows that remain are all
    // refilled, since a call may have finished since the last update.
    while (rows.size() > activities.size())
        delete rows.takeLast();
    while (rows.size() < activities.size()) {
        rows.append(new AskAIToolActivityRow(activityColumn));
        activityLayout->addWidget(rows.last());
    }
    for (qsizetype index = 0; index < activities.size(); ++index)
        rows[index]->display(activities[index]);
    activityColumn->setVisible(!activities.isEmpty());
}

void AskAITurnView::display(const AskAIConversation::Turn& turn, bool autoCopied, bool asksScreenshot)
{
    const bool toolRunning = std::any_of(turn.activities.begin(), turn.activities.end(),
                                         [](const AskAIToolActivity& activity) { return activity.isRunning; });
    // Only one kind of indicator spins at a time. A running tool spins in its own row, which rules
    // out the other two; otherwise, before any answer text, the reasoning header spins if there is
    // reasoning, and the large spinner below if there is none.
    const bool isThinking = turn.isStreaming && turn.answer.isEmpty() && !toolRunning;

    showImages(turn.images);
    question->setFullText(turn.question);
    question->setVisible(!turn.question.isEmpty());
    showActivities(turn.activities);
    screenshotRow->setVisible(asksScreenshot);

    thinking->display(turn.reasoning, isThinking);
    thinking->setVisible(!turn.reasoning.isEmpty());

    showAnswer(turn);
    answer->setVisible(!turn.answer.isEmpty());
    spinner->setVisible(turn.answer.isEmpty() && turn.reasoning.isEmpty() && turn.isStreaming && !toolRunning);

    error->setFullText(turn.error.value_or(QString()));
    errorRow->setToolTip(plainToolTip(turn.error.value_or(QString())));
    // Visibility follows the presence of an error, not its text, so an error with an empty message
    // still shows its mark. The tooltip carries the full message because the label is clamped to
    // three lines.
    errorRow->setVisible(turn.error.has_value());

    // The reply is copied out of the answer only once it is finished, not on every update of it.
    const CopiedReply copied{turn.id, turn.answer.size(), turn.replyStart, turn.isStreaming};
    // The key holds the answer's length instead of its text, which is enough because an answer
    // only grows. The streaming flag is part of it so that the end of a stream triggers the copy
    // even when the last update added no text.
    if (copied != copiedReply) {
        copiedReply = copied;
        reply = turn.isStreaming ? QString() : turn.finalReply().trimmed();
        copy->setValue(reply);
    }
    // stopped and autoCopiedLabel are children of the footer, so their own flags show only once
    // the turn has finished with a reply that is not blank.
    footer->setVisible(!turn.isStreaming && !reply.isEmpty());
    stopped->setVisible(turn.wasStopped);
    autoCopiedLabel->setVisible(autoCopied);
}

void AskAITurnView::showAnswer(const AskAIConversation::Turn& turn)
{
    // A turn's answer only ever grows: what came since the last update is
    // appended, and the answer is never compared or copied whole.
    if (turn.id == shownTurn && turn.answer.size() >= shownLength) {
        // With 120 characters shown and 150 received, only the last 30 are appended; the view
        // slices them without copying the answer. Equal lengths append nothing.
        if (turn.answer.size() > shownLength)
            answer->appendMarkdown(QStringView(turn.answer).sliced(shownLength));
    } else {
        // Another turn, or an answer shorter than what is shown, cannot be continued and replaces
        // the whole text.
        answer->setMarkdown(turn.answer);
    }
    // Both values are updated together, after the comparison above has used the old ones; a length
    // kept from another turn would cut the next append in the wrong place.
    shownTurn = turn.id;
    shownLength = turn.answer.size();
}

bool AskAITurnView::showsSpinner() const
{
    return !spinner->isHidden();
}

bool AskAITurnView::showsFooter() const
{
    // Reads the footer's own flag, so the result holds even while the turn or its window is
    // hidden.
    return !footer->isHidden();
}
