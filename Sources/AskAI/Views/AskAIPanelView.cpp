#include "AskAI/Views/AskAIPanelView.h"

#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AppView/Screens/ModelCardSheetParts.h"
#include "AskAI/Views/AskAITurnView.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNTheme.h"
#include "Theme/VORNThemeBinder.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal cornerRadius = 16;
constexpr int sideMargin = 16;
constexpr int promptMaxLines = 8;
constexpr int minTranscript = 80;

QWidget* separator(QWidget* parent) { return new ModelCardSheetParts::Divider(1.0, parent); }

}

AskAIPanelView::AskAIPanelView(AskAIController& owner, QWidget* parent)
    : GlassBackground(GlassStrength::regular, cornerRadius, std::nullopt, parent)
    , controller(owner)
    , prompt(new QTextEdit(this))
    , noticeRow(new QWidget(this))
    , noticeText(new ThemeText({}, themeFont(12), themeColor(&VORNTheme::warningText), noticeRow))
    , noticeSettings(new VORNButton(localized("askai.open_settings", "Open Settings", "Button of the Ask panel's notice row"),
                                    {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                    [this] { controller.openSettings(); }, noticeRow))
    , transcriptSeparator(separator(this))
    , transcript(new QScrollArea(this))
    , turnColumn(nullptr)
    , hint(new ThemeText({}, themeFont(11), themeColor(&VORNTheme::textTertiary), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The window sets the height from preferredHeight(); the column never forces one of its own.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(sideMargin, 12, sideMargin, 12);
    inputRow->setSpacing(10);
    inputRow->addWidget(new SymbolView(QStringLiteral("text.bubble"), 18, themeColor(&VORNTheme::accent), this), 0,
                        Qt::AlignTop);
    prompt->setAcceptRichText(false);
    prompt->setFrameShape(QFrame::NoFrame);
    prompt->setFont(themeFont(17));
    prompt->setPlaceholderText(localized("askai.input.placeholder", "Ask anything, or type / for a preset",
                                         "Placeholder of the empty Ask prompt"));
    prompt->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    prompt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    prompt->document()->setDocumentMargin(0);
    prompt->viewport()->setAutoFillBackground(false);
    prompt->setAutoFillBackground(false);
    prompt->installEventFilter(this);
    inputRow->addWidget(prompt, 1);
    column->addLayout(inputRow);

    auto* noticeLayout = new QHBoxLayout(noticeRow);
    noticeLayout->setContentsMargins(sideMargin, 0, sideMargin, 10);
    noticeLayout->setSpacing(8);
    noticeLayout->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.circle"), 13, themeColor(&VORNTheme::warningText), noticeRow), 0,
        Qt::AlignVCenter);
    noticeLayout->addWidget(noticeText, 1, Qt::AlignVCenter);
    noticeLayout->addWidget(noticeSettings, 0, Qt::AlignVCenter);
    column->addWidget(noticeRow);

    column->addWidget(transcriptSeparator);
    auto* turns = new QWidget;
    turns->setAutoFillBackground(false);
    turnColumn = new QVBoxLayout(turns);
    turnColumn->setContentsMargins(sideMargin, 14, sideMargin, 14);
    turnColumn->setSpacing(18);
    transcript->setWidget(turns);
    transcript->setWidgetResizable(true);
    transcript->setFrameShape(QFrame::NoFrame);
    transcript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transcript->viewport()->setAutoFillBackground(false);
    transcript->setAutoFillBackground(false);
    column->addWidget(transcript);

    column->addWidget(separator(this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(sideMargin, 7, sideMargin, 8);
    hint->setLines(ThemeText::Lines::single);
    footer->addWidget(hint, 1);
    column->addLayout(footer);

    connect(prompt, &QTextEdit::textChanged, this, [this] {
        controller.setDraft(prompt->toPlainText());
        fitPrompt();
    });
    connect(&controller, &AskAIController::draftChanged, this, &AskAIPanelView::showDraft);
    connect(&controller, &AskAIController::noticeChanged, this, &AskAIPanelView::showNotice);
    connect(&controller, &AskAIController::layoutChanged, this, &AskAIPanelView::showTranscript);
    connect(&controller.conversation(), &AskAIConversation::changed, this, [this] {
        showTranscript();
        showFooter();
    });
    connect(&controller.store(), &AskAIStore::prefsChanged, this, &AskAIPanelView::showFooter);
    paintPrompt();
    showDraft();
    showNotice();
    showTranscript();
    showFooter();
    fitPrompt();
}

void AskAIPanelView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintPrompt();
    GlassBackground::changeEvent(event);
}

void AskAIPanelView::paintPrompt()
{
    const VORNTheme& theme = vornTheme();
    QPalette palette = prompt->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::PlaceholderText, theme.textTertiary);
    palette.setColor(QPalette::Highlight, theme.accentSoft);
    palette.setColor(QPalette::HighlightedText, theme.text);
    prompt->setPalette(palette);
}

void AskAIPanelView::showDraft()
{
    if (prompt->toPlainText() == controller.draft())
        return;
    prompt->setPlainText(controller.draft());
    prompt->moveCursor(QTextCursor::End);
}

void AskAIPanelView::showNotice()
{
    const auto& notice = controller.notice();
    noticeRow->setVisible(notice.has_value());
    noticeText->setText(notice ? notice->text : QString());
    noticeSettings->setVisible(notice && notice->offersSettings);
    reportHeight();
}

void AskAIPanelView::showTranscript()
{
    const QList<AskAIConversation::Turn>& turns = controller.conversation().turns();
    while (turnViews.size() > turns.size())
        delete turnViews.takeLast();
    while (turnViews.size() < turns.size()) {
        turnViews.append(new AskAITurnView);
        turnColumn->addWidget(turnViews.last());
    }
    for (qsizetype index = 0; index < turns.size(); ++index)
        turnViews[index]->display(turns[index]);
    transcript->setVisible(!turns.isEmpty());
    transcriptSeparator->setVisible(!turns.isEmpty());

    QScrollBar* bar = transcript->verticalScrollBar();
    const bool followsBottom = bar->value() >= bar->maximum() - 4;
    turnColumn->invalidate();
    const int contentHeight = transcript->widget()->heightForWidth(int(controller.panelWidth()));
    transcript->setFixedHeight(std::max(0, contentHeight));
    // Everything but the transcript stays; the transcript gets what is left, at least 80 points.
    const int chrome = turns.isEmpty() ? 0 : preferredHeight() - transcript->minimumHeight();
    const int cap = std::max(minTranscript, int(controller.maxPanelHeight()) - chrome);
    transcript->setFixedHeight(std::clamp(contentHeight, 0, cap));
    if (followsBottom)
        bar->setValue(bar->maximum());
    reportHeight();
}

void AskAIPanelView::showFooter()
{
    const bool inConversation = !controller.conversation().turns().isEmpty();
    const bool sendOnEnter = controller.store().prefs().sendOnEnter;
    if (controller.conversation().isStreaming())
        hint->setText(localized("askai.hint.streaming", "Esc Stop", "Footer hint while an answer streams"));
    else if (inConversation)
        hint->setText(sendOnEnter ? localized("askai.hint.conversation.enter",
                                              "↩ Follow up   ⇧↩ Newline   Ctrl+N New   Ctrl+⇧C Copy", "Footer hint")
                                  : localized("askai.hint.conversation", "Ctrl+↩ Follow up   Ctrl+N New   Ctrl+⇧C Copy",
                                              "Footer hint"));
    else
        hint->setText(sendOnEnter
                          ? localized("askai.hint.idle.enter", "↩ Send   ⇧↩ Newline   Esc Close", "Footer hint")
                          : localized("askai.hint.idle", "Ctrl+↩ Send   Esc Close", "Footer hint"));
}

void AskAIPanelView::fitPrompt()
{
    const QFontMetrics metrics(prompt->font());
    // Before its first layout the field has no width to wrap at: one line until it has.
    const int width = prompt->viewport()->width();
    int lines = 1;
    const QString text = prompt->toPlainText();
    if (!text.isEmpty() && width > metrics.averageCharWidth() * 4) {
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
        lines = std::clamp(int(std::ceil(double(wrapped.height()) / metrics.lineSpacing())), 1, promptMaxLines);
    }
    prompt->setFixedHeight(lines * metrics.lineSpacing() + 2);
    reportHeight();
}

int AskAIPanelView::preferredHeight() const
{
    // Measured afresh: the rows' cached hints lag behind a prompt that just changed its height.
    QLayout* column = layout();
    for (int index = 0; index < column->count(); ++index)
        if (QLayout* row = column->itemAt(index)->layout())
            row->invalidate();
    column->invalidate();
    return column->sizeHint().height();
}

void AskAIPanelView::reportHeight()
{
    const int height = preferredHeight();
    if (height == lastHeight)
        return;
    lastHeight = height;
    emit heightChanged(height);
}

bool AskAIPanelView::isSubmitKey(const QKeyEvent& key) const
{
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier)
        return true;
    return modifiers == Qt::NoModifier && controller.store().prefs().sendOnEnter;
}

bool AskAIPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == prompt && event->type() == QEvent::Resize)
        fitPrompt();
    if (watched == prompt && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isSubmitKey(key)) {
            controller.submit();
            return true;
        }
        if (key.key() == Qt::Key_Escape) {
            if (controller.conversation().isStreaming())
                controller.conversation().stop();
            else
                emit closeRequested();
            return true;
        }
    }
    return GlassBackground::eventFilter(watched, event);
}
