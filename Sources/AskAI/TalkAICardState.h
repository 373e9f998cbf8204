#pragma once

#include "AskAI/AskAIToolActivity.h"
#include "AskAI/TalkAIController.h"

#include <QList>
#include <QString>

#include <optional>

struct AskAIPrefs;

// What the voice card shows, read from the voice controller and the Ask AI
// preferences at one moment, with every choice the card makes from it: the
// status line, the orb's colour and pulse, what the caption area holds and
// which round buttons are there and enabled. Pure, so each phase can be
// checked without a window.
struct TalkAICardState {
    using Phase = TalkAIController::Phase;
    using FailureAction = TalkAIController::FailureAction;

    Phase phase;
    FailureAction failureAction = FailureAction::none;
    bool isMuted = false;
    QString transcript;
    double level = 0;
    bool canCopyReplies = false;
    bool acceptsImages = false;
    bool isSharingScreen = false;
    std::optional<AskAIToolActivity> toolActivity;
    std::optional<QString> notice;
    bool isAskingScreenshot = false;
    bool textEnabled = false;  // Ask AI text is switched on

    static TalkAICardState of(const TalkAIController& controller, const AskAIPrefs& prefs);

    enum class OrbTint { accent, speaking, failed, muted };
    OrbTint orbTint() const;
    // Connecting and thinking breathe; every other phase holds still.
    bool pulses() const;
    bool showsSpaceHint() const;
    QString status() const;

    enum class Caption { failure, screenshotQuestion, notice, toolActivity, captions };
    Caption caption() const;
    // The failure, notice or tool text; empty for the captions and the question.
    QString captionText() const;
    QList<QString> captionLines() const;

    bool showsOpenSettings() const;
    bool muteEnabled() const;
    bool showsShare() const;
    bool shareEnabled() const;
    bool showsTypeInstead() const { return textEnabled; }
    bool copyEnabled() const { return canCopyReplies || !transcript.isEmpty(); }
    // Closer with the text button in the row, which is wider than a round one: all five fit the
    // card with some room at its edges.
    int buttonSpacing() const { return showsOpenSettings() && acceptsImages ? 4 : acceptsImages ? 12 : 16; }
    // Scale of the orb's disc in its frame: 0.8 in silence, 1.1 at full level, plus the pulse.
    static double orbScale(double level, double pulse) { return 0.3 * level + 0.8 + pulse; }

    bool operator==(const TalkAICardState&) const = default;
};
