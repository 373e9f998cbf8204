/*
 * Shows reasoning text under a clickable header, with content and folding kept apart. display sets
 * the title, spinner and text, while setExpanded alone changes the chevron and the text's
 * visibility, so updates during streaming leave the fold as the user set it. Header clicks arrive
 * through an event filter that toggles setExpanded.
 */
#include "AskAI/Views/AskAIThinkingView.h"

#include "AskAI/Views/AskAIClampedText.h"
#include "Shared/Localized.h"
#include "Theme/Components/Spinner.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

AskAIThinkingView::AskAIThinkingView(QWidget* parent)
    : QWidget(parent)
    , headerRow(new QWidget(this))
    , chevron(new SymbolView(QStringLiteral("chevron.right"), 10, themeColor(&VORNTheme::textSecondary), headerRow))
    , title(new ThemeText({}, themeFont(12, QFont::Medium), themeColor(&VORNTheme::textSecondary), headerRow))
    , spinner(new Spinner(10, themeColor(&VORNTheme::textSecondary), headerRow))
    , content(new AskAIClampedText(themeFont(12), themeColor(&VORNTheme::textSecondary), 0, this))
{
    title->setLines(ThemeText::Lines::single);
    auto* row = new QHBoxLayout(headerRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    row->addStretch(1);
    headerRow->setCursor(Qt::PointingHandCursor);
    // The header is a plain QWidget without a click signal, so its mouse releases are caught in
    // eventFilter.
    headerRow->installEventFilter(this);
    headerRow->setAccessibleName(localized("askai.thinking.done", "Thought process", "Header of the folded reasoning"));

    // Has to match the initial expanded = false and the right-pointing chevron: setExpanded(false)
    // on a new view returns early and would not hide the text.
    content->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(headerRow);
    column->addWidget(content);
}

void AskAIThinkingView::display(const QString& text, bool isThinking)
{
    title->setText(isThinking ? localized("askai.thinking.active", "Thinking\u2026", "Reasoning header while the model reasons")
                              : localized("askai.thinking.done", "Thought process", "Header of the folded reasoning"));
    spinner->setVisible(isThinking);
    content->setFullText(text);
}

void AskAIThinkingView::setExpanded(bool on)
{
    if (expanded == on)
        return;
    expanded = on;
    chevron->setSymbol(on ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    content->setVisible(on);
    updateGeometry();
}

QString AskAIThinkingView::headerText() const
{
    return title->text();
}

bool AskAIThinkingView::isSpinning() const
{
    // isHidden reads the spinner's own flag; isVisible would also be false whenever a parent is
    // hidden.
    return !spinner->isHidden();
}

bool AskAIThinkingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == headerRow && event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so the bounds check lets the user drag off the header to cancel.
        if (click->button() == Qt::LeftButton && headerRow->rect().contains(click->position().toPoint())) {
            setExpanded(!expanded);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
