// The voice session's audio over a real sound server: a private PulseAudio
// with null devices, so what is played can be heard back on a monitor.
#include "AskAI/AskAIControllerFixture.h"
#include "AskAI/Audio/PulseServer.h"
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AskAI/VoiceStack/QtVoiceAudioBackend.h"
#include "AskAI/VoiceActivityDetector.h"
#include "AskAI/VoiceAudioEngine.h"
#include "Support/RunTask.h"

#include <QAudioSource>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace {

using namespace std::chrono_literals;

void pump(std::chrono::milliseconds span)
{
    waitUntil([] { return false; }, span);
}

struct Frame {
    qint64 atMs;
    int bytes;
    double level;
};

QCoro::Task<std::optional<QString>> noKey() { co_return std::nullopt; }

// 16-bit mono samples of a sine tone at 24 kHz.
QByteArray tone(double seconds, double frequency, double amplitude)
{
    const int count = int(seconds * VoiceAudioEngine::kSampleRate);
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const double value = amplitude * std::sin(2 * M_PI * frequency * i / VoiceAudioEngine::kSampleRate);
        qToLittleEndian<qint16>(qint16(std::lround(value * 32767)), pcm.data() + 2 * i);
    }
    return pcm;
}

class VoiceAudioOnPulse : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        // The null devices take about two seconds to settle into short
        // blocks after their first streams connect; a real sound card does
        // not, so the tests begin after that.
        if (!server->isRunning())
            return;
        VoiceAudioEngine warmUp(std::make_unique<QtVoiceAudioBackend>());
        int frames = 0;
        warmUp.onFrame = [&frames](const QByteArray&, double) { ++frames; };
        warmUp.start();
        waitUntil([&] { return frames >= 5; }, std::chrono::seconds(8));
        warmUp.stop();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->log().toStdString();
        ASSERT_TRUE(server->control({QStringLiteral("set-default-source"), QStringLiteral("vornmic")}));
        clock.start();
    }

    void TearDown() override
    {
        if (engine)
            engine->stop();
        engine.reset();
        server->waitForPlayers();
    }

    void startEngine()
    {
        engine = std::make_unique<VoiceAudioEngine>(std::make_unique<QtVoiceAudioBackend>());
        engine->onFrame = [this](const QByteArray& frame, double level) {
            frames.push_back({clock.elapsed(), int(frame.size()), level});
        };
        engine->onRestart = [this](int) { ++restarts; };
        engine->start();
    }

    // The frames that arrived within [fromMs, toMs) of the test's clock.
    std::vector<Frame> framesBetween(qint64 fromMs, qint64 toMs) const
    {
        std::vector<Frame> picked;
        for (const Frame& frame : frames)
            if (frame.atMs >= fromMs && frame.atMs < toMs)
                picked.push_back(frame);
        return picked;
    }

    static double meanLevel(const std::vector<Frame>& picked)
    {
        double sum = 0;
        for (const Frame& frame : picked)
            sum += frame.level;
        return picked.empty() ? VoiceAudioEngine::kSilence : sum / double(picked.size());
    }

    QString speechFile()
    {
        const QString path = dir.filePath(QStringLiteral("speech.wav"));
        QProcess speak;
        speak.start(QStringLiteral("espeak-ng"),
                    {QStringLiteral("-w"), path, QStringLiteral("Hello there. This is a test of the microphone, "
                                                                "spoken for about three seconds.")});
        speak.waitForFinished(15000);
        return path;
    }

    // The modules of the server's two microphones.
    static QStringList microphoneModules()
    {
        const std::optional<QString> listed =
            server->query({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
        QStringList microphones;
        for (const QString& line : listed.value_or(QString()).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("module-remap-source")))
                microphones << line.section(QLatin1Char('\t'), 0, 0);
        return microphones;
    }

    // The two microphones again, as the server started with them.
    static bool plugMicrophonesIn()
    {
        for (const char* master : {"vornmicfeed.monitor", "vornout.monitor"}) {
            const QString name = QLatin1String(master) == QLatin1String("vornout.monitor") ? QStringLiteral("vornloop")
                                                                                             : QStringLiteral("vornmic");
            if (!server->control({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                  QStringLiteral("source_name=") + name,
                                  QStringLiteral("master=") + QLatin1String(master), QStringLiteral("channels=1")}))
                return false;
        }
        return true;
    }

    static inline PulseServer* server = nullptr;
    QTemporaryDir dir;
    QElapsedTimer clock;
    std::unique_ptr<VoiceAudioEngine> engine;
    std::vector<Frame> frames;
    int restarts = 0;
};

TEST_F(VoiceAudioOnPulse, MicrophoneFramesArriveFiftyTimesASecondWithTheLevelOfTheSpeech)
{
    const QString speech = speechFile();
    ASSERT_TRUE(QFile::exists(speech));
    startEngine();
    pump(500ms);
    const qint64 quietUntil = clock.elapsed();
    server->playInto(QStringLiteral("vornmicfeed"), speech);
    pump(2500ms);
    const qint64 end = clock.elapsed();

    const std::vector<Frame> window = framesBetween(end - 2000, end);
    EXPECT_NEAR(double(window.size()), 100, 12) << "20 ms frames over two seconds";
    for (const Frame& frame : frames)
        ASSERT_EQ(frame.bytes, 960);
    const std::vector<Frame> quiet = framesBetween(100, quietUntil);
    ASSERT_FALSE(quiet.empty());
    EXPECT_LT(meanLevel(quiet), -70) << "an idle microphone is silent";
    double loudest = VoiceAudioEngine::kSilence;
    for (const Frame& frame : framesBetween(quietUntil, end))
        loudest = std::max(loudest, frame.level);
    EXPECT_GT(loudest, -35) << "speech is heard";
    EXPECT_LT(loudest, 0.5);
}

TEST_F(VoiceAudioOnPulse, AReplyAtAFasterSpeedPlaysSoonerAndIsCountedInItsOwnSamples)
{
    startEngine();
    engine->setSpeechSpeed(1.25);
    const QByteArray reply = tone(1.5, 440, 0.3);
    QElapsedTimer playing;
    playing.start();
    for (qsizetype at = 0; at < reply.size(); at += 4800)
        engine->enqueue(reply.mid(at, 4800));  // 100 ms chunks
    engine->finishReply();
    EXPECT_TRUE(engine->isPlayingReply());

    pump(600ms);
    const double midway = engine->playedSeconds();
    EXPECT_GT(midway, 0.3);
    EXPECT_LT(midway, 1.2);
    ASSERT_TRUE(waitUntil([&] { return !engine->isPlayingReply(); }, 5s));
    const qint64 heardAfterMs = playing.elapsed();
    EXPECT_NEAR(double(heardAfterMs), 1200, 350) << "1.5 s of reply at speed 1.25";
    EXPECT_NEAR(double(engine->stopPlayback()), 1500, 60);
    EXPECT_EQ(engine->stopPlayback(), 0);
}

TEST_F(VoiceAudioOnPulse, EchoCancellationTakesTheRepliesOwnSoundOutOfTheMicrophone)
{
    // The output is looped back into the microphone, as speakers next to it would be.
    ASSERT_TRUE(server->control({QStringLiteral("set-default-source"), QStringLiteral("vornloop")}));
    startEngine();
    QFile speech(speechFile());
    ASSERT_TRUE(speech.open(QIODevice::ReadOnly));
    const QByteArray pcm = speech.readAll().mid(44);
    // What the microphone hears without voice processing, over the same loop.
    QAudioFormat plainFormat;
    plainFormat.setSampleRate(24000);
    plainFormat.setChannelCount(1);
    plainFormat.setSampleFormat(QAudioFormat::Int16);
    QAudioDevice loop;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (device.id() == "vornloop")
            loop = device;
    ASSERT_FALSE(loop.isNull());
    QAudioSource plain(loop, plainFormat);
    QIODevice* plainStream = plain.start();
    ASSERT_TRUE(plainStream);
    QByteArray heardPlainly;
    const qint64 startMs = clock.elapsed();
    for (int round = 0; round < 2; ++round)
        engine->enqueue(pcm);
    engine->finishReply();
    const double playedLevel = MicrophoneTap::level(reinterpret_cast<const qint16*>(pcm.constData()),
                                                    int(pcm.size() / 2));
    ASSERT_TRUE(waitUntil([&] {
        heardPlainly += plainStream->readAll();
        return !engine->isPlayingReply();
    }, 20s));
    const qint64 endMs = clock.elapsed();
    plain.stop();

    // Plainly the microphone hears the reply; through voice processing, after a moment to adapt, far less.
    const QByteArray lastSecond = heardPlainly.right(2 * 24000);
    const double plainLevel = MicrophoneTap::level(reinterpret_cast<const qint16*>(lastSecond.constData()),
                                                   int(lastSecond.size() / 2));
    EXPECT_NEAR(plainLevel, playedLevel, 6);
    const double captured = meanLevel(framesBetween(startMs + 2500, endMs - 200));
    EXPECT_LT(captured, plainLevel - 20) << "heard plainly at " << plainLevel << " dB, processed at " << captured << " dB";
}

TEST_F(VoiceAudioOnPulse, AMicrophoneThatGoesAwayRestartsTheAudioAndFramesGoOn)
{
    const std::optional<QString> module =
        server->query({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                       QStringLiteral("source_name=vornusb"), QStringLiteral("master=vornmicfeed.monitor"),
                       QStringLiteral("channels=1")});
    ASSERT_TRUE(module);
    ASSERT_TRUE(server->control({QStringLiteral("set-default-source"), QStringLiteral("vornusb")}));
    startEngine();
    ASSERT_TRUE(waitUntil([&] { return frames.size() >= 10; }, 5s));

    ASSERT_TRUE(server->control({QStringLiteral("unload-module"), *module}));
    ASSERT_TRUE(waitUntil([&] { return restarts > 0; }, 5s));
    const std::size_t before = frames.size();
    EXPECT_TRUE(waitUntil([&] { return frames.size() >= before + 25; }, 5s)) << "frames resume after the restart";
}

// The settings' microphone state follows the sound server while the
// application stays where it is: no return to it is needed to see a
// microphone plugged in (Qt's own device signal stays silent here).
TEST_F(VoiceAudioOnPulse, TheSettingsFollowAMicrophoneThatComesAndGoes)
{
    const QStringList microphones = microphoneModules();
    ASSERT_EQ(microphones.size(), 2);

    AskAIControllerFixture fixture{1};
    AskAIScreenVM::Seams seams;
    seams.readRemoteKey = noKey;
    AskAIScreenVM screen(*fixture.services, *fixture.controller, nullptr, std::move(seams));
    ASSERT_EQ(screen.microphone(), AskAIMicrophoneState::authorized);

    for (const QString& module : microphones)
        ASSERT_TRUE(server->control({QStringLiteral("unload-module"), module}));
    EXPECT_TRUE(waitUntil([&] { return screen.microphone() == AskAIMicrophoneState::denied; }, 5s))
        << "the last microphone went away";

    // Plugged in again, as the fixture's server had them.
    ASSERT_TRUE(plugMicrophonesIn());
    EXPECT_TRUE(waitUntil([&] { return screen.microphone() == AskAIMicrophoneState::authorized; }, 5s))
        << "a microphone was plugged in";
    ASSERT_TRUE(server->control({QStringLiteral("set-default-source"), QStringLiteral("vornmic")}));
}

// The only microphones go in the middle of a conversation: the restart finds
// none, and one plugged in later is used without anything else happening.
TEST_F(VoiceAudioOnPulse, AMicrophonePluggedInAfterTheLastOneWentIsUsed)
{
    const QStringList microphones = microphoneModules();
    ASSERT_EQ(microphones.size(), 2);
    startEngine();
    ASSERT_TRUE(waitUntil([&] { return frames.size() >= 10; }, 5s));

    for (const QString& module : microphones)
        ASSERT_TRUE(server->control({QStringLiteral("unload-module"), module}));
    ASSERT_TRUE(waitUntil([&] { return restarts > 0 && !engine->hearsInput(); }, 5s)) << "the restart found no microphone";
    pump(300ms);
    const std::size_t deaf = frames.size();

    ASSERT_TRUE(plugMicrophonesIn());
    ASSERT_TRUE(server->control({QStringLiteral("set-default-source"), QStringLiteral("vornmic")}));
    EXPECT_TRUE(waitUntil([&] { return engine->hearsInput() && frames.size() >= deaf + 25; }, 8s))
        << "frames after the microphone came: " << frames.size() - deaf;
}

// Speakers looped into the microphone at full loudness (0 dB): spoken replies
// at about -15 dBFS, streamed as a server sends them, each frame judged as the
// conversation judges it (the assistant speaks while the reply plays).
class VoiceAudioOverALoop : public VoiceAudioOnPulse {
protected:
    void SetUp() override
    {
        VoiceAudioOnPulse::SetUp();
        ASSERT_TRUE(server->control({QStringLiteral("set-default-source"), QStringLiteral("vornloop")}));
    }

    // Spoken text as 16-bit samples, twice as loud as the speech synthesizer
    // makes them (about -15 dBFS), and the same as a sound file.
    struct Speech {
        QByteArray pcm;
        QString file;
        double level = VoiceAudioEngine::kSilence;
    };
    Speech loudSpeech(const QString& name, const QString& text, const QStringList& voice = {})
    {
        const QString path = dir.filePath(name);
        QProcess speak;
        speak.start(QStringLiteral("espeak-ng"), voice + QStringList{QStringLiteral("-w"), path, text});
        speak.waitForFinished(15000);
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return {};
        const QByteArray header = file.read(44);
        QByteArray pcm = file.readAll();
        for (qsizetype at = 0; at + 1 < pcm.size(); at += 2) {
            const int doubled = 2 * qFromLittleEndian<qint16>(pcm.constData() + at);
            qToLittleEndian<qint16>(qint16(std::clamp(doubled, -32767, 32767)), pcm.data() + at);
        }
        file.seek(0);
        file.write(header + pcm);
        return {pcm, path, MicrophoneTap::level(reinterpret_cast<const qint16*>(pcm.constData()), int(pcm.size() / 2))};
    }

    Speech loudReply()
    {
        return loudSpeech(QStringLiteral("reply.wav"),
                          QStringLiteral("Tomorrow looks dry in the morning, with clouds building after noon. "
                                         "Take a light jacket for the evening."));
    }

    // Starts the engine with every frame going through the detector; a
    // barge-in cuts the reply off, as the conversation does.
    void startJudging()
    {
        engine = std::make_unique<VoiceAudioEngine>(std::make_unique<QtVoiceAudioBackend>());
        engine->onFrame = [this](const QByteArray&, double level) {
            const bool speaking = engine->isPlayingReply();
            const double threshold = std::max(detector.noiseFloor + VoiceActivityDetector::kBargeInMargin,
                                              VoiceActivityDetector::kSpeechThreshold);
            run = speaking && level > threshold ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
            if (detector.process(level, speaking) == VoiceActivityDetector::Event::bargeIn) {
                bargeIns.push_back(clock.elapsed());
                engine->stopPlayback();
            }
        };
        engine->start();
        pump(1s);
    }

    // 100 ms pieces, a little faster than real time, the last one marked.
    void streamReply(const QByteArray& reply)
    {
        for (qsizetype at = 0; at < reply.size(); at += 4800) {
            engine->enqueue(reply.mid(at, 4800));
            pump(80ms);
        }
        engine->finishReply();
    }

    VoiceActivityDetector detector;
    std::vector<qint64> bargeIns;  // when each happened on the test's clock
    int run = 0;
    int longestRun = 0;  // frames in a row over the barge-in threshold while a reply plays
};

// The reply's own echo, after the echo canceller, never passes for the user barging in.
TEST_F(VoiceAudioOverALoop, TenRepliesOverAFullLoudnessLoopNeverInterruptThemselves)
{
    const Speech reply = loudReply();
    const double replyLevel = reply.level;
    ASSERT_GT(replyLevel, -17);
    startJudging();
    for (int round = 0; round < 10; ++round) {
        streamReply(reply.pcm);
        ASSERT_TRUE(waitUntil([&] { return !engine->isPlayingReply(); }, 20s));
        pump(600ms);  // the user's silence before the next reply
    }
    std::cout << "replies at " << replyLevel << " dBFS over the loop: longest echo over the barge-in threshold "
              << longestRun * VoiceActivityDetector::kFrameMs << " ms (a barge-in takes "
              << VoiceActivityDetector::kBargeInStartMs << ")\n";
    EXPECT_TRUE(bargeIns.empty()) << bargeIns.size() << " replies interrupted themselves";
}

// A user who speaks over a reply, heard by the microphone about as loudly as
// the reply's echo, still barges in within the detector's time and the
// frames' own. (The canceller misses some of a user 6 dB under a full-loudness
// echo: one of three such runs barged in.)
TEST_F(VoiceAudioOverALoop, AUserSpeakingOverAFullLoudnessReplyStillBargesIn)
{
    const Speech reply = loudReply();
    const Speech user = loudSpeech(QStringLiteral("user.wav"), QStringLiteral("Wait, what about the weekend?"),
                                   {QStringLiteral("-v"), QStringLiteral("en+f3")});
    ASSERT_NEAR(user.level, reply.level, 3);
    // Where the voice begins in its file: the synthesizer starts with a little silence.
    qsizetype onset = 0;
    while (onset + 1 < user.pcm.size() && std::abs(qFromLittleEndian<qint16>(user.pcm.constData() + onset)) < 600)
        onset += 2;
    const qint64 onsetMs = qint64(onset / 2) * 1000 / 24000;

    startJudging();
    // A first reply heard out, as the canceller learns the loop; the user speaks into the second.
    streamReply(reply.pcm);
    ASSERT_TRUE(waitUntil([&] { return !engine->isPlayingReply(); }, 20s));
    pump(600ms);
    for (qsizetype at = 0; at < reply.pcm.size(); at += 4800)
        engine->enqueue(reply.pcm.mid(at, 4800));
    engine->finishReply();
    pump(1500ms);
    ASSERT_TRUE(engine->isPlayingReply());
    ASSERT_TRUE(bargeIns.empty()) << "the echo alone interrupted the reply";
    // Into the speakers' own output: the microphone hears the reply and the user together.
    const qint64 speaksAt = clock.elapsed() + onsetMs;
    server->playInto(QStringLiteral("vornout"), user.file);
    ASSERT_TRUE(waitUntil([&] { return !bargeIns.empty(); }, 3s)) << "the user's voice never barged in";
    const qint64 latencyMs = bargeIns.front() - speaksAt;
    std::cout << "a user at " << user.level << " dBFS over a reply at " << reply.level << " dBFS barged in after "
              << latencyMs << " ms (a barge-in takes " << VoiceActivityDetector::kBargeInStartMs << ")\n";
    EXPECT_LT(latencyMs, 600);
    EXPECT_GE(latencyMs, VoiceActivityDetector::kBargeInStartMs);
}

}
