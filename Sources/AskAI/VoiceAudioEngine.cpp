/*
 * Passes microphone frames from a backend to onFrame and feeds reply audio back to it. Reply
 * chunks collect in m_waiting until the start buffer is full, then go to the backend's player as
 * one run. When a run plays dry, its length moves into m_finishedSamples and collecting begins
 * again with a larger buffer. Positions are therefore the finished samples plus the place in the
 * current run. A device change leads to restart(), which ends the reply, rebuilds the graph and
 * tap on the new device, and reports how much was played.
 */
#include "AskAI/VoiceAudioEngine.h"

#include "AskAI/VoiceAudioError.h"
#include "Shared/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtEndian>

#include <algorithm>
#include <cmath>

VoiceAudioEngine::VoiceAudioEngine(std::unique_ptr<VoiceAudioBackend> backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
}

VoiceAudioEngine::~VoiceAudioEngine()
{
    stop();
}

void VoiceAudioEngine::start()
{
    // Asked for before connectGraph, because the backend decides there whether the graph gets a
    // voice processor.
    m_backend->enableVoiceProcessing();
    const VoiceAudioBackend::InputFormat input = m_backend->inputFormat();
    if (!input.usable())
        throw VoiceAudioError::unsupportedFormat();
    m_backend->connectGraph(input);
    installTap(input);
    m_backend->startEngine();
    // Set last, so a first start that throws leaves no handler that could restart half-built
    // audio.
    m_backend->onConfigurationChange = [engine = QPointer(this)] {
        if (engine)
            engine->restart();
    };
}

void VoiceAudioEngine::stop()
{
    // Cleared before the teardown, so a device change reported from here on can't start the audio
    // again.
    m_backend->onConfigurationChange = nullptr;
    stopPlayback();
    m_backend->removeTap();
    m_backend->stopEngine();
}

void VoiceAudioEngine::installTap(VoiceAudioBackend::InputFormat input)
{
    // Each frame crosses to the main thread as one queued call, in order, posted
    // to the application (which outlives any engine); a frame for an engine
    // that is gone by then is dropped.
    auto deliver = [engine = QPointer(this)](const QByteArray& frame, double level) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [engine, frame, level] {
                // onFrame is looked up on delivery, so frames already queued go to the callback
                // set at that moment.
                if (engine && engine->onFrame)
                    engine->onFrame(frame, level);
            },
            Qt::QueuedConnection);
    };
    const auto makeConverter = [backend = m_backend.get()](double inputRate, int outputRate) {
        return backend->makeConverter(inputRate, outputRate);
    };
    std::unique_ptr<MicrophoneTap> tap = MicrophoneTap::create(input.sampleRate, input.channels, deliver, makeConverter);
    if (!tap)
        throw VoiceAudioError::unsupportedFormat();
    // The block owns its tap, so replacing ours never frees a converter the audio thread still uses.
    std::shared_ptr<MicrophoneTap> running(std::move(tap));
    m_backend->removeTap();
    m_backend->installTap(input, [running](const float* interleaved, int frames) { running->process(interleaved, frames); });
}

// Unlike start(), this leaves the handler in place, so a later device change tries again even if
// this attempt fails.
void VoiceAudioEngine::restart()
{
    // The played position is read first, while the player still has it.
    const int playedMs = stopPlayback();
    m_backend->removeTap();
    m_backend->stopEngine();
    const VoiceAudioBackend::InputFormat input = m_backend->inputFormat();
    // Stays false unless every step below succeeds, whichever one throws.
    m_hearsInput = false;
    if (!input.usable()) {
        qCWarning(lcAskAI, "Vorn: Ask AI voice audio restart failed - no usable input format");
    } else {
        try {
            m_backend->connectGraph(input);
            installTap(input);
            m_backend->startEngine();
            m_hearsInput = true;
        } catch (const VornError& error) {
            qCWarning(lcAskAI, "Vorn: Ask AI voice audio restart failed - %s", error.what());
        }
    }
    // Reported after a failed restart too: the reply was cut off either way, and hearsInput()
    // tells the two outcomes apart.
    if (onRestart)
        onRestart(playedMs);
}

std::vector<float> VoiceAudioEngine::floatSamples(const QByteArray& pcm)
{
    // An odd last byte is dropped: 5 bytes give 2 samples.
    const qsizetype count = pcm.size() / 2;
    std::vector<float> samples(std::size_t(std::max<qsizetype>(count, 0)));
    // Dividing by 32768 maps -32768 to -1.0 and 16384 to 0.5; the largest value, 32767, stays just
    // under 1.0.
    for (qsizetype i = 0; i < count; ++i)
        samples[std::size_t(i)] = float(qFromLittleEndian<qint16>(pcm.constData() + 2 * i)) / 32768.0f;
    return samples;
}

void VoiceAudioEngine::enqueue(const QByteArray& pcm)
{
    std::vector<float> samples = floatSamples(pcm);
    if (samples.empty())
        return;
    const double seconds = double(samples.size()) / kSampleRate;
    m_receivedSeconds += seconds;
    m_pacing.arrive(seconds, m_backend->uptime(), m_backend->speed());
    if (m_playing) {
        // Part of the run is still unplayed, so the chunk joins it without a new wait.
        if (runPosition() < m_runSamples) {
            schedule(std::move(samples));
            return;
        }
        // The player ran dry: collect a larger start buffer before playing on.
        m_startBufferSamples = std::min<std::uint32_t>(2 * m_startBufferSamples, ReplyPacing::kLargestStartBuffer);
        // The dry run counts as fully played. With 48000 samples in it, the total grows by 48000
        // and the next run counts from 0, so positions never jump back.
        m_finishedSamples += m_runSamples;
        m_runSamples = 0;
        m_backend->stopPlayer();
        m_playing = false;
    }
    m_waitingSamples += std::uint32_t(samples.size());
    m_waiting.push_back(std::move(samples));
    if (m_waitingSamples >= m_startBufferSamples)
        startPlayback();
}

void VoiceAudioEngine::schedule(std::vector<float> samples)
{
    m_runSamples += qint64(samples.size());
    // The end includes this chunk, as m_runSamples has already grown: after 48000 finished
    // samples, two chunks of 2400 end at 50400 and 52800. The level is measured before the samples
    // are moved away.
    m_chunkLevels.push_back({m_finishedSamples + m_runSamples, MicrophoneTap::level(samples.data(), int(samples.size()))});
    m_backend->schedule(std::move(samples));
}

void VoiceAudioEngine::startPlayback()
{
    m_playing = true;
    for (std::vector<float>& samples : m_waiting)
        schedule(std::move(samples));
    m_waiting.clear();
    m_waitingSamples = 0;
    m_backend->play();
}

void VoiceAudioEngine::finishReply()
{
    if (!m_playing && !m_waiting.empty())
        startPlayback();  // a short reply that never filled the start buffer plays now
    // What this reply's arrivals taught sets the buffer for later ones; without a result the
    // present size stays.
    if (const auto next = m_pacing.startBuffer(kSampleRate, m_backend->speed()))
        m_startBufferSamples = *next;
    m_pacing = {};
}

qint64 VoiceAudioEngine::runPosition() const
{
    if (!m_playing)
        return 0;
    // The player's time may run past the last sample, so it is held at the run's end: 5000 in a
    // run of 4800 gives 4800, which enqueue() takes as dry. No time yet counts as 0.
    return std::clamp<qint64>(m_backend->playerSampleTime().value_or(0), 0, m_runSamples);
}

int VoiceAudioEngine::stopPlayback()
{
    // Must come before the player stops and the counters are cleared. The learned start buffer is
    // left as it is.
    const qint64 played = m_finishedSamples + runPosition();
    m_backend->stopPlayer();
    m_waiting.clear();
    m_chunkLevels.clear();
    m_waitingSamples = 0;
    m_finishedSamples = 0;
    m_runSamples = 0;
    m_playing = false;
    m_pacing = {};
    m_receivedSeconds = 0;
    // 36000 samples give 1500 ms; a part of a millisecond is cut off.
    return int(played * 1000 / qint64(kSampleRate));
}

bool VoiceAudioEngine::isPlayingReply() const
{
    // A reply still filling its start buffer counts as playing, though nothing is heard yet.
    if (!m_waiting.empty())
        return true;
    return m_playing && runPosition() < m_runSamples;
}

double VoiceAudioEngine::playedSeconds() const
{
    return double(m_finishedSamples + runPosition()) / kSampleRate;
}

double VoiceAudioEngine::outputLevel() const
{
    if (!m_playing)
        return kSilence;
    const qint64 position = m_finishedSamples + runPosition();
    // Chunk ends only rise, so the first one beyond the position is the chunk being heard. With
    // ends at 2400 and 4800, position 2400 belongs to the second chunk.
    const auto audible = std::find_if(m_chunkLevels.begin(), m_chunkLevels.end(),
                                      [position](const ChunkLevel& chunk) { return chunk.end > position; });
    return audible == m_chunkLevels.end() ? kSilence : audible->level;
}

void VoiceAudioEngine::setStartBufferSamples(std::uint32_t samples)
{
    m_startBufferSamples = std::clamp(samples, ReplyPacing::kSmallestStartBuffer, ReplyPacing::kLargestStartBuffer);
}

void VoiceAudioEngine::setSpeechSpeed(double speed)
{
    // NaN or nonsense from a hand-edited file falls back to normal speed.
    m_backend->setSpeed(std::isfinite(speed) ? std::clamp(speed, kSlowestSpeech, kFastestSpeech) : 1.0);
}

void VoiceAudioEngine::setInputMuted(bool muted)
{
    m_backend->setInputMuted(muted);
}
