#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

// The prompt keeps the keyboard through clicks on the transcript: a click on
// an answer's words that selects nothing gives the keyboard straight back to
// the prompt, so typing and the panel's keys go on; a click or drag that
// leaves a selection in an answer or a label (the question, the reasoning, an
// error) keeps it where it is, for Ctrl+C, Select All and the keys that grow
// or shrink it (Shift with an arrow, Home or End), while every other key
// (typing, Ctrl+N, Ctrl+Enter, Escape) goes on to the prompt.
class AskAIPromptFocusKeeper : public QObject {
public:
    AskAIPromptFocusKeeper(QWidget& transcript, QWidget& prompt, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveBack(const QPointer<QWidget>& clicked);
    bool handBack(QKeyEvent& key);

    QWidget& m_transcript;
    QWidget& m_prompt;
    bool m_delivering = false;
};
