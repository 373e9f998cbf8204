/*
 * Runs the real VoiceAudioEngine and the Speex converter on a fake backend whose state lies in
 * FakeDevices, so a test moves the player's clock, the uptime and the input format by hand. Reply
 * audio goes in through enqueue and finishReply and shows up in devices.scheduled. Microphone
 * audio goes in through devices.tap and comes back as frames once the event loop has run. Replies
 * are 16-bit little-endian samples at 24000 per second, so 2400 samples last 0.1 s.
 */
#include "AskAI/VoiceAudioEngine.h"

#include "AskAI/VoiceAudioError.h"
#include "AskAI/VoiceStack/SpeexSampleRateConverter.h"
#include "Support/RunTask.h"

#include <QCoreApplication>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Devices that a test drives: the input format, a tap the test feeds, and a
// player whose clock the test moves (samples played since play()).
struct FakeDevices {
    VoiceAudioBackend::InputFormat input {48000, 1};
    VoiceAudioBackend::TapBlock tap;
    std::vector<std::vector<float>> scheduled;
    std::optional<qint64> played;  // nothing: the player has no render time
    bool playing = false;
    bool running = false;
    double speed = 1.0;
    bool muted = false;
    // Returned as the uptime in seconds; it stands still unless a test adds to it.
    double now = 100;
    int restarts = 0;
};

class FakeBackend : public VoiceAudioBackend {
public:
    explicit FakeBackend(FakeDevices& devices) : d(devices) {}
    void enableVoiceProcessing() override {}
    InputFormat inputFormat() const override { return d.input; }
    void connectGraph(InputFormat) override {}
    void installTap(InputFormat, TapBlock block) override { d.tap = std::move(block); }
    // An empty block lets a test see that the tap has been removed.
    void removeTap() override { d.tap = nullptr; }
    std::unique_ptr<SampleRateConverter> makeConverter(double inputRate, int outputRate) const override
    {
        // The real converter, so the frames a test receives have gone through actual resampling.
        return SpeexSampleRateConverter::create(inputRate, outputRate);
    }
    void startEngine() override { d.running = true; }
    void stopEngine() override { d.running = false; }
    void schedule(std::vector<float> samples) override { d.scheduled.push_back(std::move(samples)); }
    void play() override
    {
        d.playing = true;
        // Each start counts from 0 again, so the engine itself has to add up what earlier starts
        // have played.
        d.played = 0;
    }
    void stopPlayer() override
    {
        d.playing = false;
        // A stopped player has no render time at all, which differs from one that has played 0
        // samples.
        d.played.reset();
    }
    std::optional<qint64> playerSampleTime() const override { return d.played; }
    double speed() const override { return d.speed; }
    void setSpeed(double speed) override { d.speed = speed; }
    void setInputMuted(bool muted) override { d.muted = muted; }
    double uptime() const override { return d.now; }

private:
    FakeDevices& d;
};

// The default value is a quarter of full scale, 8192 / 32768 = 0.25, or about -12 dB.
QByteArray pcm(int samples, qint16 value = 8192)
{
    QByteArray bytes(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(value, bytes.data() + 2 * i);
    return bytes;
}

class VoiceAudioEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeBackend>(devices);
        // Taken before the move below, which leaves fake empty.
        backend = fake.get();
        engine = std::make_unique<VoiceAudioEngine>(std::move(fake));
        engine->onFrame = [this](const QByteArray& frame, double) { frames.push_back(frame); };
        engine->onRestart = [this](int ms) { restartsAt.push_back(ms); };
        engine->start();
    }

    void feedMicrophone(int buffers)
    {
        // A constant 0.1 rather than zeros; 1024 samples at 48 kHz last about 21 ms.
        const std::vector<float> silence(1024, 0.1f);
        for (int i = 0; i < buffers; ++i)
            devices.tap(silence.data(), 1024);
    }

    // Declared before the engine and so destroyed after it, since the backend inside the engine
    // refers to it.
    FakeDevices devices;
    FakeBackend* backend = nullptr;  // owned by the engine
    std::unique_ptr<VoiceAudioEngine> engine;
    std::vector<QByteArray> frames;
    std::vector<int> restartsAt;
};

TEST_F(VoiceAudioEngineTest, MicrophoneFramesReachTheOwnerOnTheMainThreadInOrder)
{
    feedMicrophone(10);
    EXPECT_TRUE(frames.empty());  // queued, not called from the audio thread's stack
    EXPECT_TRUE(waitUntil([&] { return frames.size() == 10; }));
    // Frames that arrive with no callback set must be dropped, so the count below stays at 10.
    engine->onFrame = nullptr;
    feedMicrophone(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(frames.size(), 10u);
}

TEST_F(VoiceAudioEngineTest, FramesForAnEngineThatIsGoneAreDropped)
{
    // This copy outlives the engine, as a block still held by an audio thread can. One frame is
    // queued before the engine goes and one is fed after it.
    VoiceAudioBackend::TapBlock tap = devices.tap;
    const std::vector<float> buffer(1024, 0.1f);
    tap(buffer.data(), 1024);
    engine.reset();
    tap(buffer.data(), 1024);  // the block still owns its tap
    QCoreApplication::processEvents();
    EXPECT_TRUE(frames.empty());
}

TEST_F(VoiceAudioEngineTest, StartFailsWithoutAUsableInputFormat)
{
    FakeDevices broken;
    broken.input = {0, 1};
    VoiceAudioEngine failing(std::make_unique<FakeBackend>(broken));
    EXPECT_THROW(failing.start(), VoiceAudioError);
}

TEST_F(VoiceAudioEngineTest, TinyRepliesPlayWholeSamplesOnly)
{
    engine->enqueue(QByteArray(1, '\x7f'));
    EXPECT_EQ(engine->receivedSeconds(), 0);
    EXPECT_FALSE(engine->isPlayingReply());
    // The bytes 00 40 make 0x4000, and 16384 / 32768 is 0.5. Had the odd byte of the first call
    // been carried over, the first sample would be 0x007f, so each chunk is cut to whole samples
    // on its own.
    engine->enqueue(QByteArray("\x00\x40\x7f", 3));
    engine->finishReply();
    ASSERT_EQ(devices.scheduled.size(), 1u);
    EXPECT_EQ(devices.scheduled[0], std::vector<float>({0.5f}));
    EXPECT_DOUBLE_EQ(engine->receivedSeconds(), 1.0 / 24000);
}

TEST_F(VoiceAudioEngineTest, AShortReplyWaitsForItsEnd)
{
    // 2000 samples stay under the first start buffer of 3840, so playing waits until finishReply
    // says that no more will come.
    engine->enqueue(pcm(2000));
    EXPECT_FALSE(devices.playing);
    EXPECT_TRUE(engine->isPlayingReply());
    EXPECT_EQ(engine->outputLevel(), -120);  // only buffering
    engine->finishReply();
    EXPECT_TRUE(devices.playing);
    EXPECT_NEAR(engine->outputLevel(), 20 * std::log10(0.25), 1e-6);
    devices.played = 2000;
    EXPECT_FALSE(engine->isPlayingReply());
    EXPECT_EQ(engine->outputLevel(), -120);  // the last chunk has been played
}

TEST_F(VoiceAudioEngineTest, ChunksGoStraightToARunningPlayer)
{
    engine->enqueue(pcm(4000));
    ASSERT_TRUE(devices.playing);
    devices.played = 1000;
    // The first 480 samples, at half of full scale, cover 4000 to 4479 and the next, at an eighth,
    // 4480 to 4959. The clock at 4100 therefore reads the one and at 4500 the other.
    engine->enqueue(pcm(480, 16384));
    engine->enqueue(pcm(480, 4096));
    EXPECT_EQ(devices.scheduled.size(), 3u);
    devices.played = 4100;
    EXPECT_NEAR(engine->outputLevel(), 20 * std::log10(0.5), 1e-6);
    devices.played = 4500;
    EXPECT_NEAR(engine->outputLevel(), 20 * std::log10(0.125), 1e-6);
    EXPECT_TRUE(engine->isPlayingReply());
}

TEST_F(VoiceAudioEngineTest, UnderrunsDoubleTheStartBufferUpToOneSecond)
{
    // The start buffer of 3840 doubles to 7680 and 15360; the next doubling, 30720, is cut to
    // 24000, which is one second.
    const std::uint32_t expected[] = {7680, 15360, 24000, 24000};
    qint64 played = 0;
    engine->enqueue(pcm(3840));
    for (std::uint32_t buffer : expected) {
        ASSERT_TRUE(devices.playing);
        // The player plays everything it has, then the next chunk finds it dry.
        played += qint64(devices.scheduled.back().size());
        // The clock restarts with each play, so it gets the length of the latest chunk alone while
        // played holds the sum. In the second round that is 7680 on the clock and 11520 in all,
        // 0.48 s.
        devices.played = devices.scheduled.back().size();
        EXPECT_DOUBLE_EQ(engine->playedSeconds(), double(played) / 24000);
        // Exactly the enlarged buffer, just enough for the player to start again, as the next
        // round asserts.
        engine->enqueue(pcm(int(buffer)));
        EXPECT_EQ(engine->startBufferSamples(), buffer);
        EXPECT_DOUBLE_EQ(engine->playedSeconds(), double(played) / 24000);  // kept across the underrun
    }
}

TEST_F(VoiceAudioEngineTest, StopPlaybackSaysHowMuchWasHeardWhateverTheSpeed)
{
    EXPECT_EQ(engine->stopPlayback(), 0);
    for (double speed : {1.0, 1.25, 0.8}) {
        devices.speed = speed;
        engine->enqueue(pcm(48000));
        devices.played = 36000;  // 1.5 s of the reply's samples, before the speed change
        EXPECT_EQ(engine->stopPlayback(), 1500);
        EXPECT_FALSE(engine->isPlayingReply());
        // Stopping clears the counters too, so the next speed begins with a fresh reply.
        EXPECT_EQ(engine->receivedSeconds(), 0);
    }
}

TEST_F(VoiceAudioEngineTest, TheSpeechSpeedStaysWithinItsRange)
{
    // NaN fails every comparison, so clamping alone would not catch it; the normal speed is used
    // instead.
    const std::pair<double, double> cases[] = {{1.25, 1.25}, {0, 0.5}, {-1, 0.5}, {9, 2.0}, {std::nan(""), 1.0}};
    for (const auto& [asked, used] : cases) {
        engine->setSpeechSpeed(asked);
        EXPECT_DOUBLE_EQ(devices.speed, used) << asked;
    }
}

TEST_F(VoiceAudioEngineTest, TheNextStartBufferIsLearnedFromTheArrival)
{
    engine->enqueue(pcm(2400));
    // The second chunk comes 0.5 s after the first, which held only 0.1 s of audio: the player
    // would have run dry for 0.4 s. With a quarter more that is 0.5 s, or 12000 samples.
    devices.now += 0.5;
    engine->enqueue(pcm(2400));
    engine->finishReply();
    EXPECT_EQ(engine->startBufferSamples(), 12000u);  // a lag of 0.4 s, with a quarter's margin
    engine->stopPlayback();
    engine->finishReply();  // a reply without audio keeps it
    EXPECT_EQ(engine->startBufferSamples(), 12000u);
}

TEST_F(VoiceAudioEngineTest, ADeviceChangeSilencesTheReplyAndTellsTheOwner)
{
    engine->enqueue(pcm(24000));
    devices.played = 4800;
    devices.input = {44100, 2};
    // Calls the handler on the backend as a real device change would. 4800 played samples are 200
    // ms, the position the owner is told.
    backend->onConfigurationChange();
    EXPECT_EQ(restartsAt, std::vector<int>({200}));
    EXPECT_FALSE(engine->isPlayingReply());
    EXPECT_FALSE(devices.playing);
    EXPECT_TRUE(devices.running);
    ASSERT_TRUE(devices.tap);
    const std::vector<float> stereo(2 * 2048, 0.2f);
    devices.tap(stereo.data(), 2048);
    EXPECT_TRUE(waitUntil([&] { return !frames.empty(); }));  // frames resume
}

TEST_F(VoiceAudioEngineTest, ARestartWithoutAnInputLeavesTheEngineStopped)
{
    // The owner is told of the restart even when it fails, and the call must return without
    // throwing.
    devices.input = {0, 0};
    backend->onConfigurationChange();
    EXPECT_FALSE(devices.running);
    EXPECT_FALSE(devices.tap);
    EXPECT_EQ(restartsAt.size(), 1u);
}

}
