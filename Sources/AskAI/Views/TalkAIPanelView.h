#pragma once

#include "AskAI/TalkAICardState.h"
#include "Theme/Components/GlassBackground.h"

#include <QList>
#include <QPointer>

class AskAIStore;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QPropertyAnimation;
class QWidget;
class TalkAIController;
class TalkAIOrb;
class TalkAIRoundButton;
class ThemeText;
class VORNButton;

// The voice card's content, 300 × 344: the orb with the Space hint while the
// user speaks, the status line, the caption area (the failure, the screenshot
// question, a notice, the running tool or the captions) and the round buttons,
// the first of which is the failure's "Open Settings" when it has one.
// It draws the controller's state and hands every press to the controller;
// its only state of its own is the copy confirmation.
class TalkAIPanelView final : public GlassBackground {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 24;
    static constexpr int copiedMilliseconds = 1200;

    TalkAIPanelView(TalkAIController& controller, AskAIStore& store, QWidget* parent = nullptr);

    // Shows one state; the controller's changes arrive here too.
    void display(const TalkAICardState& state);
    const TalkAICardState& shown() const { return state; }
    bool showsCopied() const { return copied; }
    // Skips the easing of the orb and the hint: for renders of a settled state.
    void settle();
    // The backdrop and the round buttons, opaque where nothing blends the window.
    void setOpaque(bool opaque) override;

    TalkAIOrb* orb() const { return orbView; }
    QWidget* spaceHintView() const { return spaceHint; }
    TalkAIRoundButton* muteButton() const { return mute; }
    VORNButton* openSettingsButton() const { return openSettings; }
    TalkAIRoundButton* shareButton() const { return share; }
    TalkAIRoundButton* typeInsteadButton() const { return typeInstead; }
    TalkAIRoundButton* copyButton() const { return copy; }
    TalkAIRoundButton* endButton() const { return end; }
    ThemeText* statusLine() const { return status; }
    // The texts the caption area shows now, top to bottom.
    QList<QString> captionTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildCaptionArea();
    QWidget* buildButtonRow();
    QWidget* buildSpaceHint();
    void refresh();
    void copyPressed();
    void showToolText();
    void showSpaceHint(bool shown);

    QPointer<TalkAIController> controller;
    AskAIStore& store;
    TalkAICardState state;
    bool copied = false;

    TalkAIOrb* orbView = nullptr;
    QWidget* spaceHint = nullptr;  // faded in while the user speaks
    QGraphicsOpacityEffect* hintOpacity = nullptr;
    QPropertyAnimation* hintFade = nullptr;
    ThemeText* status = nullptr;
    ThemeText* message = nullptr;    // failure or notice, up to three lines
    ThemeText* toolText = nullptr;   // two lines, cut in the middle
    QWidget* question = nullptr;     // the screenshot question with its answers
    QList<ThemeText*> captions;      // one line each, the end kept visible
    QHBoxLayout* buttonLayout = nullptr;
    TalkAIRoundButton* mute = nullptr;
    VORNButton* openSettings = nullptr;
    TalkAIRoundButton* share = nullptr;
    TalkAIRoundButton* typeInstead = nullptr;
    TalkAIRoundButton* copy = nullptr;
    TalkAIRoundButton* end = nullptr;
};
