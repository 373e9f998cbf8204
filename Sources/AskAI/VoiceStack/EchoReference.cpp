#include "AskAI/VoiceStack/EchoReference.h"

#include <algorithm>
#include <cmath>

EchoReference::EchoReference(int rate, Feed feed)
    : m_rate(rate)
    , m_feed(std::move(feed))
{
    m_waiting.reserve(std::size_t(rate));
}

void EchoReference::hand(const float* samples, int count)
{
    const std::size_t capacity = m_waiting.capacity();
    const std::size_t kept = std::min(std::size_t(count), capacity);
    const std::size_t overflow = m_waiting.size() + kept > capacity ? m_waiting.size() + kept - capacity : 0;
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + std::ptrdiff_t(overflow));
    m_waiting.insert(m_waiting.end(), samples + (count - qint64(kept)), samples + count);
    m_handed += count;  // what fell out unreleased is skipped: the stream goes on from the oldest kept
}

void EchoReference::release(int frames, int captureRate, qint64 playedSamples)
{
    if (frames <= 0 || captureRate <= 0)
        return;
    const qint64 target = playedSamples + qint64(m_rate) * kLeadMs / 1000;
    // This delivery's own share, at the microphone's pace.
    double step = double(frames) * m_rate / captureRate;
    const double gap = double(target) - double(released()) - m_due - step;
    m_drift += kClockWeight * (gap - m_drift);
    // Placed where the clock says at the start and when far behind it (a new
    // stream); else moved only when the averaged clock is far off, either way.
    const bool place = !m_placed || gap > double(m_rate) * kJumpMs / 1000;
    const bool strayed = std::abs(m_drift) > double(m_rate) * kDriftMs / 1000;
    m_placed = true;
    if (place || strayed) {
        step += place ? gap : m_drift;  // a move back makes the stream wait the difference out
        m_drift = 0;
    }
    // Never more than the sink has been handed: the rest waits for it.
    const qint64 waiting = qint64(m_waiting.size());
    m_due = std::min(m_due + step, double(waiting) + 1);
    const qint64 wanted = std::min(qint64(m_due), waiting);
    if (wanted <= 0)
        return;
    m_due -= double(wanted);
    m_feed(m_waiting.data(), int(wanted));
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + std::ptrdiff_t(wanted));
}

void EchoReference::clear()
{
    m_waiting.clear();
    m_handed = 0;
    m_due = 0;
    m_drift = 0;
    m_placed = false;
}
