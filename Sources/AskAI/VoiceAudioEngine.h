#pragma once

#include "AskAI/MicrophoneTap.h"
#include "AskAI/ReplyPacing.h"
#include "AskAI/VoiceAudioBackend.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The sound layer of one voice session: microphone frames to the owner on the
// main thread, and the spoken reply played once a learned start buffer is
// full, with the position played, the level heard now and the cut-off point.
// Positions count 24 kHz reply samples before the speed change, so played and
// received seconds share one time scale whatever the speech speed.
class VoiceAudioEngine : public QObject {
    Q_OBJECT
public:
    static constexpr double kSampleRate = 24000;
    static constexpr double kSilence = -120;
    static constexpr double kSlowestSpeech = 0.5;
    static constexpr double kFastestSpeech = 2.0;

    explicit VoiceAudioEngine(std::unique_ptr<VoiceAudioBackend> backend, QObject* parent = nullptr);
    ~VoiceAudioEngine() override;

    // Every microphone frame (960 bytes) with its level in dB, on the main thread, in order.
    std::function<void(const QByteArray& frame, double level)> onFrame;
    // After a device change restarted the audio: the milliseconds of the
    // interrupted reply that had been played. The rest of that reply is silenced.
    std::function<void(int playedMs)> onRestart;
    // False after a restart found no microphone that works, until a later one does.
    bool hearsInput() const { return m_hearsInput; }

    void start();  // throws VoiceAudioError
    void stop();
    void enqueue(const QByteArray& pcm);
    void finishReply();
    int stopPlayback();

    bool isPlayingReply() const;
    double playedSeconds() const;
    double outputLevel() const;
    double receivedSeconds() const { return m_receivedSeconds; }
    std::uint32_t startBufferSamples() const { return m_startBufferSamples; }
    void setStartBufferSamples(std::uint32_t samples);
    // The speech speed, kept within 0.5 ... 2.0 (a zero or negative tempo would stall playback).
    void setSpeechSpeed(double speed);
    void setInputMuted(bool muted);

    // PCM16 little-endian to float samples; empty for fewer than 2 bytes.
    static std::vector<float> floatSamples(const QByteArray& pcm);

private:
    struct ChunkLevel {
        qint64 end;
        double level;
    };

    void installTap(VoiceAudioBackend::InputFormat input);
    void restart();
    qint64 runPosition() const;
    void schedule(std::vector<float> samples);
    void startPlayback();

    std::unique_ptr<VoiceAudioBackend> m_backend;
    std::uint32_t m_startBufferSamples = ReplyPacing::kSmallestStartBuffer;
    ReplyPacing m_pacing;
    std::vector<std::vector<float>> m_waiting;
    std::uint32_t m_waitingSamples = 0;
    qint64 m_finishedSamples = 0;
    qint64 m_runSamples = 0;
    std::vector<ChunkLevel> m_chunkLevels;
    bool m_playing = false;
    bool m_hearsInput = true;
    double m_receivedSeconds = 0;
};
