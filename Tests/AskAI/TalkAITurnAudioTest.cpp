/*
 * Feeds numbered audio frames to TalkAITurnAudio and checks which of them reach the sender, in
 * what order and in messages of what size. Frames given to keep before beginTurn form the
 * pre-roll, frames given to append afterwards belong to the turn, and flush sends the rest that
 * has not filled a message. Sent records the messages so that a test can decode them back to
 * bytes. The last test feeds levels instead of audio and watches speech start and end.
 */
#include "AskAI/TalkAITurnAudio.h"

#include <QJsonObject>
#include <QList>

#include <gtest/gtest.h>

namespace {

constexpr int kFrameBytes = 960;

// The fill byte runs from A to Z, so a lost or swapped frame shows in the bytes; frame 26 would
// look like frame 0 again.
QByteArray frame(int number) { return QByteArray(kFrameBytes, char('A' + number % 26)); }

// The turn audio with what it sends kept in order.
struct Sent {
    QList<QJsonObject> messages;
    // The callback holds this, so a Sent must not be copied or moved; messages comes first because
    // audio appends to it.
    TalkAITurnAudio audio {[this](const QJsonObject& message) { messages.append(message); }};

    QByteArray audioSent() const
    {
        QByteArray all;
        for (const QJsonObject& message : messages) {
            EXPECT_EQ(message.value(QStringLiteral("type")).toString(), QStringLiteral("input_audio_buffer.append"));
            all += QByteArray::fromBase64(message.value(QStringLiteral("audio")).toString().toLatin1());
        }
        return all;
    }
};

TEST(TalkAITurnAudio, ATurnStartsWithTheLastFramesHeardBeforeIt)
{
    Sent sent;
    QByteArray expected;
    for (int number = 0; number < 20; ++number) {
        sent.audio.keep(frame(number));
        // The loop has to run longer than the pre-roll, or no frame would be old enough to be
        // dropped.
        if (number >= 20 - TalkAITurnAudio::kPreRollFrames)
            expected += frame(number);
    }
    sent.audio.beginTurn();
    sent.audio.flush();

    EXPECT_EQ(sent.audio.turnFrames(), TalkAITurnAudio::kPreRollFrames);
    EXPECT_EQ(sent.audioSent(), expected);
}

TEST(TalkAITurnAudio, SendsInAppendsOfTheFlushSize)
{
    Sent sent;
    sent.audio.beginTurn();
    // Five frames are 4800 bytes: two messages of two frames each take 3840, and 960 stay pending.
    for (int number = 0; number < 5; ++number)
        sent.audio.append(frame(number));

    ASSERT_EQ(sent.messages.size(), 2);  // the fifth frame waits for the next one or the commit
    for (const QJsonObject& message : sent.messages)
        EXPECT_EQ(QByteArray::fromBase64(message.value(QStringLiteral("audio")).toString().toLatin1()).size(),
                  TalkAITurnAudio::kFlushBytes);
    sent.audio.flush();
    EXPECT_EQ(sent.messages.size(), 3);
    EXPECT_EQ(sent.audio.turnFrames(), 5);
}

TEST(TalkAITurnAudio, DiscardedAudioIsNeverSent)
{
    Sent sent;
    sent.audio.beginTurn();
    sent.audio.append(frame(0));
    // One frame is less than the flush size, so it is still pending here and can be dropped.
    sent.audio.discardPending();
    sent.audio.flush();

    EXPECT_TRUE(sent.messages.isEmpty());
}

TEST(TalkAITurnAudio, ListeningAfreshForgetsThePreRoll)
{
    Sent sent;
    for (int number = 0; number < 3; ++number)
        sent.audio.keep(frame(number));
    sent.audio.restart();
    sent.audio.beginTurn();
    sent.audio.flush();

    EXPECT_EQ(sent.audio.turnFrames(), 0);
    EXPECT_TRUE(sent.messages.isEmpty());
}

TEST(TalkAITurnAudio, LoudFramesStartSpeechAndQuietOnesEndIt)
{
    Sent sent;
    std::optional<VoiceActivityDetector::Event> started;
    // The bound of 50 makes a detector that never decides fail the assertion below instead of
    // looping for ever.
    for (int number = 0; number < 50 && !started; ++number)
        started = sent.audio.process(number < 10 ? -70 : -10, false);
    ASSERT_EQ(started, VoiceActivityDetector::Event::speechStarted);
    EXPECT_TRUE(sent.audio.isSpeaking());

    std::optional<VoiceActivityDetector::Event> ended;
    for (int number = 0; number < 100 && !ended; ++number)
        ended = sent.audio.process(-70, false);
    EXPECT_TRUE(ended.has_value());
    EXPECT_FALSE(sent.audio.isSpeaking());
}

}
