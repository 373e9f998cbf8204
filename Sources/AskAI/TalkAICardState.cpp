/*
 * Takes a snapshot of the voice controller and the preferences, then derives what the card shows
 * from that copy alone. The choices are ranked: where several conditions hold at once, the first
 * test in a method wins, and caption() is the one ranking that both the caption text and the
 * transcript lines follow. A later change in the controller shows up only in a new snapshot.
 */
#include "AskAI/TalkAICardState.h"

#include "AskAI/AskAIPrefs.h"
#include "Shared/Localized.h"

using Case = TalkAIController::PhaseCase;

TalkAICardState TalkAICardState::of(const TalkAIController& controller, const AskAIPrefs& prefs)
{
    TalkAICardState state;
    state.phase = controller.phase();
    state.failureAction = controller.failureAction();
    state.isMuted = controller.isMuted();
    state.transcript = controller.transcript();
    state.level = controller.level();
    state.canCopyReplies = controller.canCopyReplies();
    state.acceptsImages = controller.capabilities().inputImage;
    state.isSharingScreen = controller.isSharingScreen();
    state.toolActivity = controller.toolActivity();
    state.notice = controller.notice();
    state.isAskingScreenshot = controller.isAskingScreenshot();
    state.textEnabled = prefs.enabled;
    return state;
}

TalkAICardState::OrbTint TalkAICardState::orbTint() const
{
    // The order is the priority: a failure hides the muted tint, and muting hides the speaking
    // tint even while the phase is still userSpeaking.
    if (phase.is(Case::failed))
        return OrbTint::failed;
    if (isMuted)
        return OrbTint::muted;
    if (phase.is(Case::userSpeaking))
        return OrbTint::speaking;
    return OrbTint::accent;
}

bool TalkAICardState::pulses() const { return phase.is(Case::connecting) || phase.is(Case::thinking); }

bool TalkAICardState::showsSpaceHint() const { return phase.is(Case::userSpeaking); }

QString TalkAICardState::status() const
{
    switch (phase.value) {
    // Idle has no text of its own, so a card shown before the first phase change already reads as
    // connecting.
    case Case::idle:
    case Case::connecting:
        return localized("talkai.status.connecting", "Connecting\u2026", "Voice card status while connecting");
    case Case::listening:
        // Muting changes the text in the listening phase alone; thinking and speaking keep theirs,
        // since a reply can go on while the microphone is muted.
        if (isMuted)
            return localized("talkai.status.muted", "Muted", "Voice card status while the microphone is muted");
        return localized("talkai.status.listening", "Listening", "Voice card status while listening");
    case Case::userSpeaking:
        return localized("talkai.status.listening", "Listening", "Voice card status while listening");
    case Case::thinking:
        return localized("talkai.status.thinking", "Thinking", "Voice card status while the reply is prepared");
    case Case::speaking:
        return localized("talkai.status.speaking", "Speaking", "Voice card status while the reply plays");
    case Case::failed:
        break;
    }
    return localized("talkai.status.failed", "Can't Talk Right Now", "Voice card status after a failure");
}

TalkAICardState::Caption TalkAICardState::caption() const
{
    if (phase.is(Case::failed))
        return Caption::failure;
    // A tool round waits for this answer: it goes before anything else.
    if (isAskingScreenshot)
        return Caption::screenshotQuestion;
    // A notice outranks tool activity, which comes back into view once the notice is cleared if
    // the phase is still thinking.
    if (notice)
        return Caption::notice;
    if (toolActivity && phase.is(Case::thinking))
        return Caption::toolActivity;
    return Caption::captions;
}

QString TalkAICardState::captionText() const
{
    // The two optionals are dereferenced unchecked because caption() returns those cases only when
    // they hold a value. A change to its tests has to keep that true.
    switch (caption()) {
    case Caption::failure:
        return phase.message;
    case Caption::notice:
        return *notice;
    case Caption::toolActivity:
        return toolActivity->text();
    case Caption::screenshotQuestion:
    case Caption::captions:
        break;
    }
    return {};
}

QList<QString> TalkAICardState::captionLines() const
{
    // The transcript gives way to whatever else holds the caption area, so the two are not shown
    // together.
    if (caption() != Caption::captions || transcript.isEmpty())
        return {};
    return TalkAIController::captionLines(transcript, 3);
}

bool TalkAICardState::showsOpenSettings() const
{
    // A failure that the user cannot mend in some settings page carries the action none and gets
    // no button.
    return phase.is(Case::failed) && failureAction != FailureAction::none;
}

bool TalkAICardState::muteEnabled() const { return !phase.is(Case::failed); }

bool TalkAICardState::showsShare() const { return acceptsImages; }

// Sharing is greyed out after a failure, while showsShare decides whether the button is there at
// all.
bool TalkAICardState::shareEnabled() const { return !phase.is(Case::failed); }
