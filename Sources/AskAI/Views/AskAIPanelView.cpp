/*
 * Stacks the Ask panel's rows in one column, fills them from the controller and works out the
 * height the window should take. Signals of the controller, conversation and store lead to
 * showSections, showTurns and showFooter, which read the current state and end in measure; the
 * prompt's edits and commands go the other way. measure caps the transcript and reports a changed
 * height through `chrome`. Apart from that, fitFooter shares out the footer's width, and
 * `following` decides whether a growing transcript stays at its end.
 */
#include "AskAI/Views/AskAIPanelView.h"

#include "Widgets/ModelCardSheetParts.h"
#include "Widgets/ThinScrollBars.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/Views/AskAIAttachmentStrip.h"
#include "AskAI/Views/AskAIInputView.h"
#include "AskAI/Views/AskAIKeyHints.h"
#include "AskAI/Views/AskAIPanelDragHandle.h"
#include "AskAI/Views/AskAIPromptFocusKeeper.h"
#include "AskAI/Views/AskAIPanelIconButton.h"
#include "AskAI/Views/AskAIPanelResizeHandle.h"
#include "AskAI/Views/AskAISuggestionList.h"
#include "AskAI/Views/AskAITurnView.h"
#include "AskAI/Views/FloatingPanel.h"
#include "Shared/Localized.h"
#include "Theme/ContinuousShape.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNTheme.h"
#include "Theme/VORNThemeBinder.h"

#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int sideMargin = 16;
// The narrowest the footer's target gets while the key hints give way.
constexpr int targetFloor = 160;
// How far from the end still counts as the end: with a maximum of 500, any position from 476 on.
constexpr double followSlack = 24;

QWidget* separator(QWidget* parent) { return new ModelCardSheetParts::Divider(1.0, parent); }

// A layout and every layout nested in it forget their cached sizes.
void invalidateAll(QLayout* layout)
{
    // Reaches layouts nested as items only; a layout installed on a child widget is not entered.
    for (int index = 0; index < layout->count(); ++index)
        if (QLayout* inner = layout->itemAt(index)->layout())
            invalidateAll(inner);
    layout->invalidate();
}

QWidget* row(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setAutoFillBackground(false);
    return widget;
}

}

// Builds the rows from top to bottom, connects the signals, then fills everything once by hand, as
// no signal announces the state that is already there.
AskAIPanelView::AskAIPanelView(AskAIController& owner, AskAIPanelChrome callbacks, QWidget* parent)
    : GlassBackground(GlassStrength::regular, AskAIPanelView::cornerRadius, std::nullopt, parent)
    , controller(owner)
    , chrome(std::move(callbacks))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The window sets the height from the measurement; the column forces none of its own.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    // Everything in this column goes in as a widget of its own: chromeRowsHeight skips items
    // without one, so a bare spacing or nested layout added here would be missing from the
    // reported height.
    column->addWidget(buildInputRow());

    attachmentRow = row(this);
    attachmentLayout = new QVBoxLayout(attachmentRow);
    attachmentLayout->setContentsMargins(sideMargin, 0, sideMargin, 12);
    strip = new AskAIAttachmentStrip;
    attachmentLayout->addWidget(strip);
    column->addWidget(attachmentRow);

    suggestionSeparator = separator(this);
    column->addWidget(suggestionSeparator);
    suggestionRow = row(this);
    suggestionLayout = new QVBoxLayout(suggestionRow);
    suggestionLayout->setContentsMargins(0, 0, 0, 0);
    suggestions = new AskAISuggestionList;
    suggestionLayout->addWidget(suggestions);
    column->addWidget(suggestionRow);

    noticeSeparator = separator(this);
    column->addWidget(noticeSeparator);
    column->addWidget(buildNoticeRow());

    transcriptSeparator = separator(this);
    column->addWidget(transcriptSeparator);
    column->addWidget(buildTranscript());

    column->addWidget(separator(this));
    column->addWidget(buildFooter());

    // The handles stay out of the column, as they lie over the rows; resizeEvent places them. They
    // copy the member `chrome`, because `callbacks` has been moved from by now.
    leadingHandle = new AskAIPanelResizeHandle(AskAIResizeEdge::leading, chrome, this);
    trailingHandle = new AskAIPanelResizeHandle(AskAIResizeEdge::trailing, chrome, this);

    connect(&controller, &AskAIController::draftChanged, this, [this] {
        showDraft();
        showSections();
        showFooter();
    });
    for (auto signal : {&AskAIController::attachmentsChanged, &AskAIController::suggestionsChanged,
                        &AskAIController::noticeChanged})
        connect(&controller, signal, this, &AskAIPanelView::showSections);
    connect(strip, &AskAIAttachmentStrip::removeRequested, &controller, &AskAIController::removeAttachment);
    connect(suggestions, &AskAISuggestionList::chosen, this, [this](int index) { this->controller.acceptSuggestion(index); });
    connect(&controller, &AskAIController::showsCopiedChanged, this, &AskAIPanelView::showFooter);
    connect(&controller, &AskAIController::layoutChanged, this, &AskAIPanelView::measure);
    connect(&controller.conversation(), &AskAIConversation::changed, this, [this] {
        // The sections first: the transcript is measured only once it is shown.
        showSections();
        showTurns();
        showFooter();
    });
    // The preferences decide the voice button and the prompt's send key, both set with the
    // sections, and the wording of the footer's hints.
    connect(&controller.store(), &AskAIStore::prefsChanged, this, [this] {
        showSections();
        showFooter();
    });
    // From here on the transcript and the prompt must exist, so this follows the builders.
    new AskAIPromptFocusKeeper(*transcript, *prompt, this);
    watchScrolling();
    paintPrompt();
    showDraft();
    showTurns();
    showSections();
    showFooter();
}

// Creates the drag handle with its icon, the prompt, and the voice and stop buttons. The two
// buttons share the end of the row: showSections shows at most one of them.
QWidget* AskAIPanelView::buildInputRow()
{
    QWidget* inputRow = row(this);
    auto* layout = new QHBoxLayout(inputRow);
    // The icon sits a point higher than the row's top inset.
    layout->setContentsMargins(sideMargin, 13, sideMargin, 14);
    layout->setSpacing(10);

    auto* handle = new AskAIPanelDragHandle(chrome, inputRow);
    handle->setFixedSize(24, 24);
    auto* iconLayout = new QVBoxLayout(handle);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new SymbolView(QStringLiteral("text.bubble"), 16, themeColor(&VORNTheme::textSecondary), handle);
    // The icon lies on top of the drag handle; letting the mouse through leaves presses on it to
    // the handle.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(handle, 0, Qt::AlignTop);

    auto* promptColumn = new QVBoxLayout;
    // One more than the row's top inset: 13 + 1 puts the prompt 14 from the top, equal to the 14
    // below it.
    promptColumn->setContentsMargins(0, 1, 0, 0);
    prompt = new AskAIInputView(inputRow);
    prompt->setObjectName(QStringLiteral("askai.prompt"));
    prompt->setPlaceholderText(localized("askai.input.placeholder", "Ask anything, or type / for a preset",
                                         "Placeholder of the empty Ask prompt"));
    prompt->setFixedHeight(int(std::ceil(inputHeight)));
    promptColumn->addWidget(prompt);
    layout->addLayout(promptColumn, 1);

    voiceButton = new AskAIPanelIconButton(QStringLiteral("mic"), 16, themeColor(&VORNTheme::textSecondary),
                                           localized("askai.voice.help", "Talk Instead", "Tooltip of the voice button"),
                                           [this] { controller.talk().open(); }, inputRow);
    voiceButton->setObjectName(QStringLiteral("askai.voice"));
    layout->addWidget(voiceButton, 0, Qt::AlignTop);

    stopButton = new AskAIPanelIconButton(QStringLiteral("stop.circle.fill"), 16, themeColor(&VORNTheme::textSecondary),
                                          localized("askai.stop.help", "Stop (Ctrl+.)", "Tooltip of the stop button"),
                                          [this] { controller.conversation().stop(); }, inputRow);
    layout->addWidget(stopButton, 0, Qt::AlignTop);

    // The draft comes back through draftChanged to showDraft, where showText finds the text
    // unchanged and returns; the round trip ends there, with the caret and the undo history
    // untouched.
    connect(prompt, &AskAIInputView::textEdited, &controller, &AskAIController::setDraft);
    connect(prompt, &AskAIInputView::command, &controller, &AskAIController::handle);
    // The fixed height has to be set before measuring, since chromeRowsHeight reads it from the
    // row.
    connect(prompt, &AskAIInputView::neededHeightChanged, this, [this](double height) {
        inputHeight = height;
        prompt->setFixedHeight(int(std::ceil(height)));
        measure();
    });
    // The returned bool tells the prompt whether the images were taken; on false it goes on with
    // its ordinary paste or drop.
    prompt->setOnPasteImages([this](const QMimeData& mime) { return controller.attachImages(mime); });
    return inputRow;
}

// Built without a text; showSections fills the row and shows it while the controller has a notice.
QWidget* AskAIPanelView::buildNoticeRow()
{
    noticeRow = row(this);
    noticeText = new ThemeText({}, themeFont(12), themeColor(&VORNTheme::text), noticeRow);
    noticeSettings = new VORNButton(
        localized("askai.open_settings", "Open Settings", "Button of the Ask panel's notice row"),
        {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small}, [this] { controller.openSettings(); }, noticeRow);
    auto* layout = new QHBoxLayout(noticeRow);
    layout->setContentsMargins(sideMargin, 8, sideMargin, 8);
    layout->setSpacing(8);
    layout->addWidget(new SymbolView(QStringLiteral("exclamationmark.circle"), 13,
                                     themeColor(&VORNTheme::warningText), noticeRow),
                      0, Qt::AlignVCenter);
    layout->addWidget(noticeText, 1, Qt::AlignVCenter);
    layout->addSpacing(8);
    layout->addWidget(noticeSettings, 0, Qt::AlignVCenter);
    return noticeRow;
}

// Returns the wrapping row, which showSections shows or hides, while measure sets the height of
// the scroll area inside it.
QWidget* AskAIPanelView::buildTranscript()
{
    transcriptRow = row(this);
    auto* inset = new QHBoxLayout(transcriptRow);
    // The 6 here and the 10 of the turn column add up to `sideMargin`. Both sides together are the
    // 12 that measure subtracts when the viewport has no width yet, so change them together.
    inset->setContentsMargins(6, 0, 6, 0);
    transcript = new QScrollArea(transcriptRow);
    auto* turns = new QWidget;
    turns->setAutoFillBackground(false);
    turnColumn = new QVBoxLayout(turns);
    turnColumn->setContentsMargins(10, 12, 10, 12);
    turnColumn->setSpacing(18);
    // This stretch must stay the last item: showTurns inserts each new turn just before it.
    turnColumn->addStretch(1);
    transcript->setWidget(turns);
    // A turn that re-lays itself out (an answer's text arriving) changes the content's height.
    turns->installEventFilter(this);
    // The content follows the viewport's width, so turns wrap instead of running out sideways.
    transcript->setWidgetResizable(true);
    transcript->setFrameShape(QFrame::NoFrame);
    // A click on a button in a turn (they take the keyboard only by Tab) would
    // otherwise give the keyboard to the scroll area: the prompt keeps it.
    transcript->setFocusPolicy(Qt::NoFocus);
    transcript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transcript->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The glass shows through the whole transcript.
    for (QWidget* layer : {static_cast<QWidget*>(transcript), transcript->viewport(), turns}) {
        QPalette clear = layer->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        layer->setPalette(clear);
        layer->setAutoFillBackground(false);
    }
    useThinScrollBars(transcript);
    inset->addWidget(transcript);
    return transcriptRow;
}

// Lines up the target, the copy confirmation, the key hints and the settings button. The layout
// alone does not settle who yields when room is short; fitFooter does, by limiting the width of
// the hints.
QWidget* AskAIPanelView::buildFooter()
{
    QWidget* footer = row(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(sideMargin, 7, sideMargin, 7);
    layout->setSpacing(12);

    targetChip = row(footer);
    auto* chip = new QHBoxLayout(targetChip);
    chip->setContentsMargins(0, 0, 0, 0);
    chip->setSpacing(6);
    targetCommand = new ThemeText({}, themeFont(11, QFont::Medium, true), themeColor(&VORNTheme::accent), targetChip);
    targetCommand->setLines(ThemeText::Lines::single);
    // The command shows whole; the model name gives way, cut in the middle.
    targetCommand->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    targetModel = new ThemeText({}, themeFont(11), themeColor(&VORNTheme::textSecondary), targetChip);
    targetModel->setLines(ThemeText::Lines::single);
    targetModel->setElideMode(Qt::ElideMiddle);
    chip->addWidget(targetCommand, 0, Qt::AlignVCenter);
    chip->addWidget(targetModel, 0, Qt::AlignVCenter);
    // The chip keeps to the left; the rest of its room is the footer's
    // flexible space, so it stays in the footer with or without a target.
    chip->addStretch(1);
    layout->addWidget(targetChip, 1);
    layout->addSpacing(8);

    copiedLabel = row(footer);
    auto* copied = new QHBoxLayout(copiedLabel);
    copied->setContentsMargins(0, 0, 0, 0);
    copied->setSpacing(4);
    copied->addWidget(new SymbolView(QStringLiteral("checkmark"), 11, themeColor(&VORNTheme::successText), copiedLabel),
                      0, Qt::AlignVCenter);
    auto* copiedText = new ThemeText(localized("askai.copied", "Copied to clipboard", "Footer confirmation after a copy"),
                                     themeFont(11), themeColor(&VORNTheme::successText), copiedLabel);
    copiedText->setLines(ThemeText::Lines::single);
    copied->addWidget(copiedText, 0, Qt::AlignVCenter);
    // The confirmation shows whole; the key hints give way first.
    copiedLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(copiedLabel, 0, Qt::AlignVCenter);

    hint = new AskAIKeyHints(footer);
    layout->addWidget(hint, 0, Qt::AlignVCenter);
    // The real widths are known only after a layout pass, so fitFooter runs again when either of
    // the two sharing widgets is resized.
    hint->installEventFilter(this);
    targetChip->installEventFilter(this);
    layout->addWidget(new AskAIPanelIconButton(
        QStringLiteral("gearshape"), 12, themeColor(&VORNTheme::textTertiary),
        localized("askai.open_settings", "Open Settings", "Tooltip of the Ask panel's settings button"),
        [this] { controller.openSettings(); }, footer));
    return footer;
}

bool AskAIPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // `transcript` is used without a check: the filters set up in this class are installed only
    // once it exists, so buildTranscript has to run before buildFooter.
    if (watched == transcript->widget() && event->type() == QEvent::LayoutRequest)
        measure();
    if ((watched == hint || watched == targetChip) && event->type() == QEvent::Resize)
        fitFooter();
    // The events are only observed; their handling is left to the base class.
    return GlassBackground::eventFilter(watched, event);
}

void AskAIPanelView::changeEvent(QEvent* event)
{
    // The prompt's palette holds fixed colours taken from the theme, so they are written anew.
    // This changes the prompt's palette, not the panel's, and so does not lead back here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintPrompt();
    GlassBackground::changeEvent(event);
}

void AskAIPanelView::resizeEvent(QResizeEvent* event)
{
    GlassBackground::resizeEvent(event);
    const int side = AskAIPanelResizeHandle::thickness;
    // At a width of 600 the strips cover 0 to 6 and 594 to 600 over the full height. Raised above
    // the rows, they get the mouse first.
    leadingHandle->setGeometry(0, 0, side, height());
    trailingHandle->setGeometry(width() - side, 0, side, height());
    leadingHandle->raise();
    trailingHandle->raise();
}

void AskAIPanelView::paintEvent(QPaintEvent* event)
{
    GlassBackground::paintEvent(event);
    // The edge goes on top of what the base class painted; a repaint that does not reach it needs
    // nothing more.
    if (!reachesEdge(event->region()))
        return;
    QPainter painter(this);
    FloatingPanel::paintEdge(painter, QRectF(rect()), shownRadius());
}

void AskAIPanelView::paintPrompt()
{
    const VORNTheme& theme = vornTheme();
    // Starts from the prompt's present palette, so the roles not set below keep their colours.
    QPalette palette = prompt->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::PlaceholderText, theme.textTertiary);
    palette.setColor(QPalette::Highlight, theme.accentSoft);
    palette.setColor(QPalette::HighlightedText, theme.text);
    prompt->setPalette(palette);
}

void AskAIPanelView::showDraft() { prompt->showText(controller.draft()); }

// Brings every row but the footer in line with the controller. It takes nothing from the signal
// that called it and reads the whole state afresh, so several signals can share it.
void AskAIPanelView::showSections()
{
    const bool streaming = controller.conversation().isStreaming();
    stopButton->setVisible(streaming);
    voiceButton->setVisible(!streaming && controller.store().prefs().talk.enabled);

    strip->setImages(controller.attachments());
    attachmentRow->setVisible(!controller.attachments().isEmpty());
    // One reading of the list decides both the rows and the prompt's keys.
    const QList<AskAIPreset> visible = controller.visibleSuggestions();
    const bool suggesting = !visible.isEmpty();
    suggestions->setSuggestions(visible, controller.selectedSuggestion());
    suggestionSeparator->setVisible(suggesting);
    suggestionRow->setVisible(suggesting);
    prompt->setSuggestionsVisible(suggesting);
    prompt->setSendOnEnter(controller.store().prefs().sendOnEnter);

    const auto& notice = controller.notice();
    noticeSeparator->setVisible(notice.has_value());
    noticeRow->setVisible(notice.has_value());
    // The notice is optional; without one the text is emptied, so the hidden row keeps no old
    // message.
    noticeText->setText(notice ? notice->text : QString());
    noticeSettings->setVisible(notice && notice->offersSettings);

    const bool hasTurns = !controller.conversation().turns().isEmpty();
    transcriptSeparator->setVisible(hasTurns);
    transcriptRow->setVisible(hasTurns);
    // Comes after all the visibility changes, because measure counts only rows visible to the
    // panel. That test also works while the panel itself is hidden.
    measure();
}

// Matches the turn views to the conversation by position: surplus views go from the end, absent
// ones are appended, and then each view is given its turn again, so a reused view does not keep
// what it showed before.
void AskAIPanelView::showTurns()
{
    const QList<AskAIConversation::Turn>& turns = controller.conversation().turns();
    // Has to be taken before the loops below, which make the two counts equal.
    const bool countChanged = turnViews.size() != turns.size();
    while (turnViews.size() > turns.size())
        delete turnViews.takeLast();
    // With two views the column holds three items, the stretch included, so the third view goes in
    // at index 2.
    while (turnViews.size() < turns.size()) {
        turnViews.append(new AskAITurnView);
        connect(turnViews.last(), &AskAITurnView::screenshotAnswered, &controller.conversation(),
                &AskAIConversation::answerScreenshotQuestion);
        // Before the closing stretch, so the turns stay at the top.
        turnColumn->insertWidget(turnColumn->count() - 1, turnViews.last());
    }
    const AskAIConversation& conversation = controller.conversation();
    for (qsizetype index = 0; index < turns.size(); ++index) {
        const AskAIConversation::Turn& turn = turns[index];
        turnViews[index]->display(turn, conversation.autoCopiedTurnID() == turn.id,
                                  conversation.screenshotQuestion() == turn.id);
    }
    if (countChanged) {
        // A new question (or a cleared conversation) follows the end again.
        following = true;
    }
    measure();
    // The scroll bar's range may not include the new turn yet. As `following` is set, the handler
    // of rangeChanged scrolls again once it does.
    if (countChanged)
        scrollToBottom();
}

void AskAIPanelView::showFooter()
{
    const std::optional<AskAIPendingTarget> target = controller.pendingTarget();
    // Without a target the chip shows nothing but still holds the flexible
    // space that keeps the hints and the gear at the right end.
    targetModel->setVisible(target.has_value());
    targetCommand->setVisible(target && target->command);
    targetCommand->setText(target && target->command ? QLatin1Char('/') + *target->command : QString());
    targetModel->setText(target ? target->model : QString());
    // A chip that wants 240 may shrink to 160, while one that wants 90 keeps its 90.
    targetChip->setMinimumWidth(std::min(targetChip->sizeHint().width(), targetFloor));
    copiedLabel->setVisible(controller.showsCopied());

    const bool hasTurns = !controller.conversation().turns().isEmpty();
    // Streaming comes before the other cases; otherwise the send key and the presence of turns
    // choose among four texts. Translations must keep the three blanks, as AskAIKeyHints::fitted
    // splits the text there.
    const bool sendOnEnter = controller.store().prefs().sendOnEnter;
    // Within each hint the single hints stand three blanks apart.
    if (controller.conversation().isStreaming())
        hint->setText(localized("askai.hint.streaming", "Esc Stop", "Footer hint while an answer streams"));
    else if (sendOnEnter && hasTurns)
        hint->setText(localized("askai.hint.conversation.enter",
                                "Enter Follow up   Shift+Enter Newline   Ctrl+N New   Ctrl+Shift+C Copy", "Footer hint"));
    else if (sendOnEnter)
        hint->setText(localized("askai.hint.idle.enter", "Enter Send   Shift+Enter Newline   Esc Close", "Footer hint"));
    else if (hasTurns)
        hint->setText(localized("askai.hint.conversation", "Ctrl+Enter Follow up   Ctrl+N New   Ctrl+Shift+C Copy",
                                "Footer hint"));
    else
        hint->setText(localized("askai.hint.idle", "Ctrl+Enter Send   Esc Close", "Footer hint"));
    // Called directly, since a new text need not resize either widget and so might not reach the
    // event filter.
    fitFooter();
    measure();
}

// Limits the hints' width so that the target and the hints share the footer without a hint being
// cut.
void AskAIPanelView::fitFooter()
{
    // Without a target the hints have the footer's room to themselves.
    int width = QWIDGETSIZE_MAX;
    if (targetModel->isVisibleTo(this)) {
        // The two share what the rest of the footer leaves, however it is split.
        const int room = targetChip->width() + hint->width();
        const int target = targetChip->sizeHint().width();
        const int hints = hint->sizeHint().width();
        if (target + hints > room) {
            // The hints give way first, whole hints at a time, down to the target's floor.
            const QFontMetrics metrics(hint->font());
            // With a room of 300 and a target that wants 250, the hints may use 300 - 160 = 140.
            // If only the first hint fits, 90 wide, they get 91 and the target has 209. A target
            // that wants just 100 leaves them 200.
            const QString shown = AskAIKeyHints::fitted(hint->text(), metrics, room - std::min(target, targetFloor));
            // The extra pixel is the one AskAIKeyHints demands when it fits its text; without it
            // the last hint chosen here would be dropped at painting.
            width = shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown) + 1;
        }
    }
    // A new limit resizes the widgets and leads back here through the event filter; setting it
    // only when it differs ends that.
    if (hint->maximumWidth() != width)
        hint->setMaximumWidth(width);
}

// Reads the transcript's share from its minimum height, where the setFixedHeight in measure has
// left the current cap.
int AskAIPanelView::preferredHeight() const
{
    return int(std::ceil(chromeRowsHeight() + (transcriptRow->isVisibleTo(this) ? transcript->minimumHeight() : 0)));
}

// The "chrome" here means the rows round the transcript, separators included, not the callbacks in
// the member `chrome`.
double AskAIPanelView::chromeRowsHeight() const
{
    // Every row but the transcript, measured afresh: their cached hints lag
    // behind a prompt that just changed its height.
    const int width = int(controller.panelWidth());
    double height = 0;
    QLayout* column = layout();
    for (int index = 0; index < column->count(); ++index) {
        // isVisibleTo asks whether the row would show if the panel did, so the sum is also right
        // before the panel is first shown.
        QWidget* row = column->itemAt(index)->widget();
        if (!row || row == transcriptRow || !row->isVisibleTo(this))
            continue;
        if (QLayout* inner = row->layout())
            invalidateAll(inner);
        // Rows whose height depends on their width are asked at the controller's panel width, not
        // at the width this widget has at the moment.
        height += row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    }
    return height;
}

// The transcript takes its content's height up to what the rest of the panel leaves. With a
// maximum of 700 and 150 for the other rows, content of 900 gets 550 and content of 200 gets 200.
// The cap itself does not fall below `minTranscript`.
double AskAIPanelView::transcriptFrameHeight(double contentHeight, double maxPanelHeight, double chromeHeight)
{
    return std::min(contentHeight, std::max(minTranscript, maxPanelHeight - chromeHeight));
}

void AskAIPanelView::measure()
{
    // Setting heights and calling heightChanged can both lead back here; a nested call returns at
    // once and leaves the work to the running one.
    if (measuring)
        return;
    measuring = true;
    const bool shown = transcriptRow->isVisibleTo(this);
    double contentHeight = 0;
    if (shown) {
        // Whatever changed in a turn has invalidated the column on its way up
        // (that is what posts its layout request); invalidating it here would
        // post another request and measure again, for ever.
        QLayout* turns = transcript->widget()->layout();
        // At the width the column is laid out with: a text measured at any
        // other width is laid out twice on every pass.
        const int laidOut = transcript->viewport()->width();
        // Before the first layout there is no usable viewport width, so it is derived from the
        // panel's width less the transcript row's side margins.
        const int innerWidth = laidOut > 0 ? laidOut : std::max(0, int(controller.panelWidth()) - 12);
        contentHeight = turns->hasHeightForWidth() ? turns->totalHeightForWidth(innerWidth)
                                                   : turns->totalSizeHint().height();
    }
    // The chrome's share settles within a pass or two: the transcript's cap depends on it.
    for (int pass = 0; pass < 3; ++pass) {
        const double frame = shown ? std::ceil(transcriptFrameHeight(contentHeight, controller.maxPanelHeight(),
                                                                     measuredChrome))
                                   : 0;
        transcript->setFixedHeight(int(frame));
        const double height = std::ceil(chromeRowsHeight() + frame);
        // Rounded up to a whole number, the height can be compared exactly. Each change is
        // reported within its pass, so the callback may hear an interim height before the final
        // one.
        if (height != reportedHeight) {
            reportedHeight = height;
            if (chrome.heightChanged)
                chrome.heightChanged(height);
        }
        if (std::abs((height - frame) - measuredChrome) <= 0.5)
            break;
        measuredChrome = height - frame;
    }
    measuring = false;
}

void AskAIPanelView::scrollToBottom()
{
    QScrollBar* bar = transcript->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Noted by hand as well, because the bar sends no valueChanged when it already stands at the
    // end.
    lastScrollValue = bar->value();
}

// Tells the reader's scrolling from movement caused by a new range, and keeps `following` up to
// date from the former alone.
void AskAIPanelView::watchScrolling()
{
    QScrollBar* bar = transcript->verticalScrollBar();
    // A change of the content's or the area's size: a following transcript keeps to its end.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        // Set before anything scrolls, so that the value changes that come with the new range are
        // not taken for the reader scrolling up.
        rangeMoving = true;
        if (following)
            scrollToBottom();
        // The position the new range clamps to is part of the same change.
        QTimer::singleShot(0, this, [this] {
            // Runs once control is back in the event loop, when the bar has settled; the next real
            // scroll is then compared with the settled position.
            rangeMoving = false;
            lastScrollValue = transcript->verticalScrollBar()->value();
        });
    });
    // Only the position moved: near the end follows again, scrolling up stops following.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        const int old = lastScrollValue;
        lastScrollValue = value;
        if (rangeMoving)
            return;
        // The page step cancels out, leaving value >= maximum - 24. With a maximum of 500, moving
        // from 500 to 480 still follows and moving to 400 stops it, while scrolling down from 200
        // to 300 leaves `following` as it was.
        if (value + bar->pageStep() >= bar->maximum() + bar->pageStep() - followSlack)
            following = true;
        else if (value < old - 0.5)
            following = false;
    });
}
