#pragma once

#include "AskAI/AskAIConversation.h"

#include <QWidget>

class MarkdownView;
class Spinner;
class ThemeText;

// One question and its answer in the Ask panel's transcript: the question in
// at most four lines, the answer as Markdown (a spinner until its first
// text), and an error in at most three lines.
class AskAITurnView : public QWidget {
    Q_OBJECT
public:
    explicit AskAITurnView(QWidget* parent = nullptr);

    // Redraws only what changed since the last turn shown.
    void display(const AskAIConversation::Turn& turn);
    MarkdownView* answerView() const { return answer; }

private:
    ThemeText* question;
    MarkdownView* answer;
    Spinner* spinner;
    ThemeText* error;
};
