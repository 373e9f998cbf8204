#pragma once

#include "AskAI/AskAIPanelChrome.h"
#include "Theme/Components/GlassBackground.h"

#include <QList>

class AskAIController;
class AskAIInputView;
class AskAIKeyHints;
class AskAIPanelIconButton;
class AskAIPanelResizeHandle;
class AskAIAttachmentStrip;
class AskAISuggestionList;
class AskAITurnView;
class QScrollArea;
class QVBoxLayout;
class ThemeText;
class VORNButton;

// The content of the floating Ask panel, one column from top to bottom: the
// prompt row, the attached images, the slash suggestions, the notice row, the
// transcript (capped so the panel stays within its largest height) and the
// footer with the target, the copy confirmation and the key hints. It shows
// the controller's state, hands every action back to it, and reports its
// measured height through the chrome.
class AskAIPanelView : public GlassBackground {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 16;
    static constexpr double minTranscript = 80;
    static constexpr double initialChromeHeight = 100;

    AskAIPanelView(AskAIController& controller, AskAIPanelChrome chrome, QWidget* parent = nullptr);

    // The transcript's visible height: all of its content while the panel
    // fits, else what the largest panel leaves beside the chrome, never under 80.
    static double transcriptFrameHeight(double contentHeight, double maxPanelHeight, double chromeHeight);

    AskAIInputView* promptField() const { return prompt; }
    QScrollArea* transcriptArea() const { return transcript; }
    AskAIKeyHints* keyHints() const { return hint; }
    AskAIPanelIconButton* voiceButtonView() const { return voiceButton; }
    AskAIPanelIconButton* stopButtonView() const { return stopButton; }

    // The column's ideal height at the current width, measured afresh.
    int preferredHeight() const;
    double chromeHeight() const { return measuredChrome; }
    bool followsBottom() const { return following; }
    // The window gives the height, never a layout pass.
    bool hasHeightForWidth() const override { return false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildInputRow();
    QWidget* buildNoticeRow();
    QWidget* buildTranscript();
    QWidget* buildFooter();
    void paintPrompt();
    void showDraft();
    void showSections();
    void showTurns();
    void showFooter();
    void fitFooter();
    void measure();
    double chromeRowsHeight() const;
    void scrollToBottom();
    void watchScrolling();

    AskAIController& controller;
    AskAIPanelChrome chrome;
    AskAIInputView* prompt = nullptr;
    AskAIPanelIconButton* voiceButton = nullptr;
    AskAIPanelIconButton* stopButton = nullptr;
    QWidget* attachmentRow = nullptr;
    QVBoxLayout* attachmentLayout = nullptr;
    QWidget* suggestionSeparator = nullptr;
    QWidget* suggestionRow = nullptr;
    QVBoxLayout* suggestionLayout = nullptr;
    QWidget* noticeSeparator = nullptr;
    QWidget* noticeRow = nullptr;
    ThemeText* noticeText = nullptr;
    VORNButton* noticeSettings = nullptr;
    QWidget* transcriptSeparator = nullptr;
    QWidget* transcriptRow = nullptr;
    QScrollArea* transcript = nullptr;
    QVBoxLayout* turnColumn = nullptr;
    AskAIAttachmentStrip* strip;
    AskAISuggestionList* suggestions;
    QList<AskAITurnView*> turnViews;
    QWidget* targetChip = nullptr;
    ThemeText* targetCommand = nullptr;
    ThemeText* targetModel = nullptr;
    QWidget* copiedLabel = nullptr;
    AskAIKeyHints* hint = nullptr;
    AskAIPanelResizeHandle* leadingHandle = nullptr;
    AskAIPanelResizeHandle* trailingHandle = nullptr;

    double inputHeight = 22;
    double measuredChrome = initialChromeHeight;
    double reportedHeight = 0;
    bool following = true;
    bool rangeMoving = false;
    int lastScrollValue = 0;
    bool measuring = false;
};
