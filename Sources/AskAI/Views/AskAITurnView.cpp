#include "AskAI/Views/AskAITurnView.h"

#include "AppView/MarkdownView.h"
#include "Theme/Components/Spinner.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNTheme.h"

#include <QVBoxLayout>

namespace {

constexpr int questionLines = 4;
constexpr int errorLines = 3;

}

AskAITurnView::AskAITurnView(QWidget* parent)
    : QWidget(parent)
    , question(new ThemeText({}, themeFont(13, QFont::Medium), themeColor(&VORNTheme::textSecondary), this))
    , answer(new MarkdownView(MarkdownStyle::documentation(), this))
    , spinner(new Spinner(14, themeColor(&VORNTheme::textSecondary), this))
    , error(new ThemeText({}, themeFont(12), themeColor(&VORNTheme::warningText), this))
{
    question->setLines(ThemeText::Lines::wrap, questionLines);
    error->setLines(ThemeText::Lines::wrap, errorLines);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(question);
    column->addWidget(spinner, 0, Qt::AlignLeft);
    column->addWidget(answer);
    column->addWidget(error);
}

void AskAITurnView::display(const AskAIConversation::Turn& turn)
{
    question->setText(turn.question);
    question->setVisible(!turn.question.isEmpty());
    if (answer->markdown() != turn.answer)
        answer->setMarkdown(turn.answer);
    answer->setVisible(!turn.answer.isEmpty());
    spinner->setVisible(turn.isStreaming && turn.answer.isEmpty());
    error->setText(turn.error.value_or(QString()));
    error->setVisible(turn.error.has_value());
}
