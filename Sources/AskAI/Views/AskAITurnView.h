#pragma once

#include "AskAI/AskAIConversation.h"

#include <QList>
#include <QWidget>

class AskAIClampedText;
class AskAIThinkingView;
class AskAIToolActivityRow;
class CopyIconButton;
class MarkdownView;
class QHBoxLayout;
class QVBoxLayout;
class Spinner;
class ThemeText;

// One question and its answer in the Ask panel's transcript, top to bottom:
// the attached images, the question (at most four lines), one row per tool
// call, the screenshot question while the turn waits for it, the folded
// reasoning, the answer as Markdown (or a spinner while nothing else shows
// progress), the tool-limit line, the error (at most three lines) and, once
// the turn has ended with a reply, a footer with "Stopped", the auto-copy
// note and the copy button of the final reply.
//
//   view->display(turn, conversation.autoCopiedTurnID() == turn.id,
//                 conversation.screenshotQuestion() == turn.id);
//   connect(view, &AskAITurnView::screenshotAnswered, &conversation, &AskAIConversation::answerScreenshotQuestion);
class AskAITurnView : public QWidget {
    Q_OBJECT
public:
    explicit AskAITurnView(QWidget* parent = nullptr);

    // Redraws only what changed since the last turn shown.
    void display(const AskAIConversation::Turn& turn, bool autoCopied = false, bool asksScreenshot = false);

    MarkdownView* answerView() const { return answer; }
    AskAIThinkingView* thinkingView() const { return thinking; }
    CopyIconButton* copyButton() const { return copy; }
    // The progress indicators: the small one under the question.
    bool showsSpinner() const;
    bool showsFooter() const;
    QList<AskAIToolActivityRow*> toolRows() const { return rows; }

signals:
    // The user's answer to the screenshot question of this turn.
    void screenshotAnswered(bool allowed);

private:
    void showImages(const QList<AskAIImage>& images);
    void showActivities(const QList<AskAIToolActivity>& activities);
    void showAnswer(const AskAIConversation::Turn& turn);

    // What the copy button's reply was taken from.
    struct CopiedReply {
        QUuid turn;
        qsizetype answerLength = -1;
        qsizetype replyStart = 0;
        bool streaming = false;
        bool operator==(const CopiedReply&) const = default;
    };

    QWidget* imageRow;
    QHBoxLayout* imageLayout;
    QList<QUuid> imageIDs;
    AskAIClampedText* question;
    QWidget* activityColumn;
    QVBoxLayout* activityLayout;
    QList<AskAIToolActivityRow*> rows;
    QWidget* screenshotRow;
    AskAIThinkingView* thinking;
    MarkdownView* answer;
    QUuid shownTurn;
    qsizetype shownLength = 0;
    CopiedReply copiedReply;
    QString reply;
    Spinner* spinner;
    QWidget* errorRow;
    AskAIClampedText* error;
    QWidget* footer;
    ThemeText* stopped;
    QWidget* autoCopiedLabel;
    CopyIconButton* copy;
};
