#pragma once

#include "Theme/Components/GlassBackground.h"

#include <QList>

class AskAIController;
class AskAITurnView;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;
class ThemeText;
class VORNButton;

// The content of the floating Ask panel: the prompt row, the notice row, the
// transcript (capped so the panel stays within its largest height) and the
// footer with the key hints. Shows the controller's state and hands every
// action back to it.
class AskAIPanelView : public GlassBackground {
    Q_OBJECT
public:
    explicit AskAIPanelView(AskAIController& controller, QWidget* parent = nullptr);

    QTextEdit* promptField() const { return prompt; }
    // The height the content wants at the current width.
    int preferredHeight() const;
    // The window gives the height (preferredHeight), never a layout pass.
    bool hasHeightForWidth() const override { return false; }

signals:
    void heightChanged(int height);
    // Escape with nothing left to stop.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintPrompt();
    void showDraft();
    void showNotice();
    void showTranscript();
    void showFooter();
    void fitPrompt();
    void reportHeight();
    bool isSubmitKey(const QKeyEvent& key) const;

    AskAIController& controller;
    QTextEdit* prompt;
    QWidget* noticeRow;
    ThemeText* noticeText;
    VORNButton* noticeSettings;
    QWidget* transcriptSeparator;
    QScrollArea* transcript;
    QVBoxLayout* turnColumn;
    QList<AskAITurnView*> turnViews;
    ThemeText* hint;
    int lastHeight = 0;
};
