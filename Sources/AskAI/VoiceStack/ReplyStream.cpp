/*
 * Reply samples queued on one thread leave on another as the device pulls them, while a log of
 * segments ties the handed-out sample ranges to reply positions. A pull runs from readData through
 * produce, which copies straight from the queue or goes through the stretcher, to noteSegment;
 * playedSamples then looks up the device's estimated progress in that log. Queue, stretcher, log
 * and counters are shared under m_lock, which the private helpers expect to be held already.
 */
#include "AskAI/VoiceStack/ReplyStream.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cstring>

namespace {

// Input taken into the stretcher per step: small enough to keep the lock short.
constexpr int kStretchStep = 1024;

}

ReplyStream::ReplyStream()
    : m_stretch(std::make_unique<soundtouch::SoundTouch>())
{
    m_stretch->setSampleRate(kSampleRate);
    m_stretch->setChannels(1);
    m_stretch->setTempo(1.0);
    m_scratch.resize(kStretchStep);
    m_segments.reserve(256);
    m_sincePull.start();
}

ReplyStream::~ReplyStream() = default;

void ReplyStream::schedule(std::vector<float> samples)
{
    if (samples.empty())
        return;
    const std::lock_guard lock(m_lock);
    m_queue.push_back(std::move(samples));
}

// Samples scheduled earlier stay queued and open the run. m_handed is not reset, because segments
// are placed on the device's timeline, which runs on across runs.
void ReplyStream::play()
{
    const std::lock_guard lock(m_lock);
    m_playing = true;
    m_inputTaken = 0;
    m_position = 0;
    m_segments.clear();
}

void ReplyStream::stop()
{
    const std::lock_guard lock(m_lock);
    m_playing = false;
    m_queue.clear();
    m_frontOffset = 0;
    // Otherwise the stretcher's leftover samples would be heard at the start of the next run.
    m_stretch->clear();
    m_inputTaken = 0;
    m_position = 0;
    m_segments.clear();
}

void ReplyStream::setSpeed(double speed)
{
    const std::lock_guard lock(m_lock);
    m_speed = speed;
    m_stretch->setTempo(speed);
}

double ReplyStream::speed() const
{
    const std::lock_guard lock(m_lock);
    return m_speed;
}

std::optional<qint64> ReplyStream::playedSamples() const
{
    const std::lock_guard lock(m_lock);
    if (!m_playing)
        return std::nullopt;
    // The device plays on at its own pace since the last pull, but never past what it was given.
    const qint64 sincePull = m_sincePull.nsecsElapsed() * kSampleRate / 1'000'000'000;
    // With 4800 samples handed over, 1200 of them buffered at the pull and 20 ms (480 samples)
    // gone since, 4080 have been heard.
    const qint64 heard = std::min(m_handedAtPull, m_handedAtPull - m_bufferedAtPull + sincePull);
    double position = 0;
    for (const Segment& segment : m_segments) {
        if (heard < segment.outStart)
            break;
        // A moment in the silence after a segment stays at that segment's end position.
        const qint64 into = std::min(heard - segment.outStart, segment.outCount);
        position = segment.positionStart
                   + (segment.positionEnd - segment.positionStart) * double(into) / double(segment.outCount);
    }
    return qint64(position);
}

qint64 ReplyStream::bytesAvailable() const
{
    // Silence follows the reply, so there is always something to play.
    return QIODevice::bytesAvailable() + qint64(kSampleRate * sizeof(float));
}

qint64 ReplyStream::readData(char* data, qint64 maxSize)
{
    const int count = int(maxSize / qint64(sizeof(float)));
    if (count <= 0)
        return 0;
    const qint64 buffered = deviceBufferedSamples ? deviceBufferedSamples() : 0;
    auto* out = reinterpret_cast<float*>(data);
    {
        const std::lock_guard lock(m_lock);
        const int produced = m_playing ? produce(out, count) : 0;
        std::fill(out + produced, out + count, 0.0f);
        // The silence counts too: it takes up device time, so leaving it out would misplace the
        // segments that follow.
        m_handed += count;
        m_handedAtPull = m_handed;
        m_bufferedAtPull = buffered + count;
        m_sincePull.restart();
    }
    if (onRender)
        onRender(out, count);
    return qint64(count) * qint64(sizeof(float));
}

int ReplyStream::produce(float* out, int count)
{
    const qint64 outStart = m_handed;
    // Back at speed 1.0, what the stretcher still holds has to go out first; copying from the
    // queue at once would play newer samples ahead of it.
    const bool stretching = m_speed != 1.0 || m_stretch->numSamples() > 0 || m_stretch->numUnprocessedSamples() > 0;
    if (!stretching) {
        const int taken = takeInput(out, count);
        noteSegment(outStart, taken, m_position + taken);
        return taken;
    }
    while (int(m_stretch->numSamples()) < count && !m_queue.empty()) {
        const int taken = takeInput(m_scratch.data(), kStretchStep);
        m_stretch->putSamples(m_scratch.data(), uint(taken));
    }
    if (m_queue.empty() && int(m_stretch->numSamples()) < count && m_stretch->numUnprocessedSamples() > 0)
        m_stretch->flush();  // the reply has run out for now: let its tail be heard
    const int produced = int(m_stretch->receiveSamples(out, uint(count)));
    const bool drained = m_queue.empty() && m_stretch->numSamples() == 0 && m_stretch->numUnprocessedSamples() == 0;
    // Each output sample stands for `speed` input samples; once drained, everything taken has been handed out.
    const double end = drained ? double(m_inputTaken) : std::min(double(m_inputTaken), m_position + produced * m_speed);
    // At speed 1.5, 480 samples produced move the position on by 720, capped at the input taken.
    noteSegment(outStart, produced, end);
    return produced;
}

// Fills across block borders: with 1000 samples in front, pulls of 480 take 480, 480, then 40 plus
// the start of the next block.
int ReplyStream::takeInput(float* out, int count)
{
    int taken = 0;
    while (taken < count && !m_queue.empty()) {
        const std::vector<float>& front = m_queue.front();
        const std::size_t n = std::min(std::size_t(count - taken), front.size() - m_frontOffset);
        std::memcpy(out + taken, front.data() + m_frontOffset, n * sizeof(float));
        taken += int(n);
        m_frontOffset += n;
        if (m_frontOffset == front.size()) {
            m_queue.pop_front();
            m_frontOffset = 0;
        }
    }
    m_inputTaken += taken;
    return taken;
}

void ReplyStream::noteSegment(qint64 outStart, int count, double positionEnd)
{
    if (count <= 0) {
        // The stretcher can drain without giving output; the last segment then takes over the
        // remaining progress, so the reply's end is still reached.
        m_position = std::max(m_position, positionEnd);
        if (!m_segments.empty())
            m_segments.back().positionEnd = m_position;
        return;
    }
    // What has certainly been heard already needs no segment any more.
    const qint64 heard = m_handedAtPull - m_bufferedAtPull;
    // The segment being heard must stay, so the oldest goes only once its successor has begun. The
    // figures are the previous pull's, a cautious lower bound.
    while (m_segments.size() > 1 && m_segments[1].outStart <= heard)
        m_segments.erase(m_segments.begin());
    m_segments.push_back({outStart, count, m_position, positionEnd});
    m_position = positionEnd;
}
