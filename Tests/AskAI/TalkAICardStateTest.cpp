/*
 * Sets the fields of a TalkAICardState by hand and checks what the card would show for them. The
 * state's answers are computed from its current fields, so the tests change one field at a time
 * and ask again, with no controller running. The tables cover phases and buttons, and a
 * step-by-step test covers which caption wins when several apply.
 */
#include "AskAI/TalkAICardState.h"

#include <gtest/gtest.h>

namespace {

using Case = TalkAIController::PhaseCase;
using Tint = TalkAICardState::OrbTint;
using Caption = TalkAICardState::Caption;
using Action = TalkAIController::FailureAction;

// Starts from a model that takes images and text, with no notice, so that a test has to set only
// the fields it is about.
TalkAICardState inPhase(TalkAIController::Phase phase)
{
    TalkAICardState state;
    state.phase = std::move(phase);
    state.acceptsImages = true;
    state.textEnabled = true;
    state.notice = std::nullopt;
    return state;
}

struct PhaseRow {
    TalkAIController::Phase phase;
    const char* status;
    Tint tint;
    bool pulses;
    bool spaceHint;
};

// Idle and connecting share their text and differ only in the pulse. A failure shows a fixed
// status here, while its own message belongs to the caption area.
TEST(TalkAICardState, EachPhaseHasItsStatusOrbAndHint)
{
    const QList<PhaseRow> rows{
        {{Case::idle, {}}, "Connecting\u2026", Tint::accent, false, false},
        {{Case::connecting, {}}, "Connecting\u2026", Tint::accent, true, false},
        {{Case::listening, {}}, "Listening", Tint::accent, false, false},
        {{Case::userSpeaking, {}}, "Listening", Tint::speaking, false, true},
        {{Case::thinking, {}}, "Thinking", Tint::accent, true, false},
        {{Case::speaking, {}}, "Speaking", Tint::accent, false, false},
        {TalkAIController::Phase::failed(QStringLiteral("No voice model.")), "Can't Talk Right Now", Tint::failed, false,
         false},
    };
    for (const PhaseRow& row : rows) {
        TalkAICardState state = inPhase(row.phase);
        EXPECT_EQ(state.status(), QString::fromUtf8(row.status)) << row.status;
        EXPECT_EQ(state.orbTint(), row.tint) << row.status;
        EXPECT_EQ(state.pulses(), row.pulses) << row.status;
        EXPECT_EQ(state.showsSpaceHint(), row.spaceHint) << row.status;
        // Muted greys the orb in every phase but a failure.
        state.isMuted = true;
        // Comes last in the loop because the same state is now muted, which would change the tint
        // checked above.
        EXPECT_EQ(state.orbTint(), row.phase.is(Case::failed) ? Tint::failed : Tint::muted) << row.status;
    }
    TalkAICardState muted = inPhase({Case::listening, {}});
    muted.isMuted = true;
    EXPECT_EQ(muted.status(), QStringLiteral("Muted"));
    // Speech by the user outranks the mute in the status text, though the orb above stays grey.
    muted.phase = {Case::userSpeaking, {}};
    EXPECT_EQ(muted.status(), QStringLiteral("Listening"));
}

// One state gathers its fields step by step and earlier ones are left set, so each check proves
// that the newest entry outranks those below it. The order of the steps is therefore part of the
// test.
TEST(TalkAICardState, TheCaptionAreaShowsTheFailureThenTheNoticeThenTheToolThenTheCaptions)
{
    TalkAICardState state = inPhase({Case::thinking, {}});
    state.transcript = QStringLiteral("Hello there.");
    EXPECT_EQ(state.caption(), Caption::captions);
    EXPECT_EQ(state.captionLines(), QList<QString>{QStringLiteral("Hello there.")});

    state.toolActivity = AskAIToolActivity{AskAIToolActivity::Kind::search, QStringLiteral("weather"), true, false};
    EXPECT_EQ(state.caption(), Caption::toolActivity);
    EXPECT_EQ(state.captionText(), state.toolActivity->text());
    // The tool activity is still set here, so the transcript can return only because the phase
    // changed.
    state.phase = {Case::speaking, {}};
    EXPECT_EQ(state.caption(), Caption::captions) << "the tool line shows only while thinking";

    state.notice = QStringLiteral("Screen sharing is off.");
    EXPECT_EQ(state.caption(), Caption::notice);
    EXPECT_EQ(state.captionText(), QStringLiteral("Screen sharing is off."));
    // The transcript is still filled, but its lines must stay away while a notice takes their
    // place.
    EXPECT_TRUE(state.captionLines().isEmpty());

    state.isAskingScreenshot = true;
    EXPECT_EQ(state.caption(), Caption::screenshotQuestion) << "a waiting tool round is answered first";

    state.phase = TalkAIController::Phase::failed(QStringLiteral("The server is not running."));
    EXPECT_EQ(state.caption(), Caption::failure);
    EXPECT_EQ(state.captionText(), QStringLiteral("The server is not running."));

    TalkAICardState empty = inPhase({Case::listening, {}});
    EXPECT_TRUE(empty.captionLines().isEmpty()) << "an empty transcript shows nothing";
}

struct ButtonRow {
    const char* name;
    TalkAIController::Phase phase;
    Action action;
    bool images;
    bool text;
    bool openSettings;
    bool muteEnabled;
    bool share;
    // Compared only in rows where the share button shows; its value in the other rows has no
    // effect.
    bool shareEnabled;
    int spacing;
};

// A failure disables mute and share, yet share stays visible as long as the model takes images.
// Both settings actions bring up the settings button. The spacing shrinks as the row fills: 16
// without share, 12 with it, and 4 when share and settings stand side by side.
TEST(TalkAICardState, TheButtonRowFollowsThePhaseTheFailureActionAndTheModel)
{
    const auto failed = TalkAIController::Phase::failed(QStringLiteral("x"));
    const QList<ButtonRow> rows{
        {"listening with images", {Case::listening, {}}, Action::none, true, true, false, true, true, true, 12},
        {"listening without images", {Case::listening, {}}, Action::none, false, true, false, true, false, false, 16},
        {"failed with an action", failed, Action::appSettings, true, true, true, false, true, false, 4},
        {"failed without an action", failed, Action::none, true, false, false, false, true, false, 12},
        {"failed for the microphone", failed, Action::microphoneSettings, false, false, true, false, false, false, 16},
    };
    for (const ButtonRow& row : rows) {
        TalkAICardState state = inPhase(row.phase);
        state.failureAction = row.action;
        state.acceptsImages = row.images;
        state.textEnabled = row.text;
        EXPECT_EQ(state.showsOpenSettings(), row.openSettings) << row.name;
        EXPECT_EQ(state.muteEnabled(), row.muteEnabled) << row.name;
        EXPECT_EQ(state.showsShare(), row.share) << row.name;
        if (row.share) {
            EXPECT_EQ(state.shareEnabled(), row.shareEnabled) << row.name;
        }
        EXPECT_EQ(state.showsTypeInstead(), row.text) << row.name;
        EXPECT_EQ(state.buttonSpacing(), row.spacing) << row.name;
    }
    // Either source is enough for copying: a transcript alone, or earlier replies with the
    // transcript cleared again.
    TalkAICardState copying = inPhase({Case::listening, {}});
    EXPECT_FALSE(copying.copyEnabled()) << "nothing to copy";
    copying.transcript = QStringLiteral("Hi");
    EXPECT_TRUE(copying.copyEnabled());
    copying.transcript.clear();
    copying.canCopyReplies = true;
    EXPECT_TRUE(copying.copyEnabled());
}

TEST(TalkAICardState, TheOrbSwellsWithTheLevelAndThePulse)
{
    EXPECT_DOUBLE_EQ(TalkAICardState::orbScale(0, 0), 0.8);
    EXPECT_DOUBLE_EQ(TalkAICardState::orbScale(1, 0), 1.1);
    EXPECT_DOUBLE_EQ(TalkAICardState::orbScale(0, 0.08), 0.88);
}

}
