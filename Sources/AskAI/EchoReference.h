#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// The far end of echo cancellation: the samples handed to the sink wait here
// and go to the canceller as the sink's own clock says they are played, in
// an even stream at the microphone's pace. The sink pulls in bursts and its
// free room moves in jumps, so the canceller, fed by either, saw the reply
// jump back and forth by a tenth of a second and lost the echo; the clock
// stays within a few milliseconds of what is heard. Room for a second of
// samples is kept from the start, the oldest going first. Used on the audio
// thread only.
class EchoReference {
public:
    using Feed = std::function<void(const float* samples, int count)>;

    // How far ahead of the sink's clock the canceller is fed, so the echo never comes before its reference.
    static constexpr int kLeadMs = 20;
    // Behind the clock by more than this, the stream jumps to it instead of catching up.
    static constexpr int kJumpMs = 50;

    EchoReference(int rate, Feed feed);

    // Samples handed to the sink, in order.
    void hand(const float* samples, int count);
    // The microphone delivered `frames` at `captureRate`; the sink's clock says
    // `playedSamples` (since it opened) have been played. Feeds what is due.
    void release(int frames, int captureRate, qint64 playedSamples);
    void clear();

    qint64 handed() const { return m_handed; }
    qint64 released() const { return m_handed - qint64(m_waiting.size()); }

private:
    int m_rate;
    Feed m_feed;
    std::vector<float> m_waiting;  // handed, not yet released, oldest first
    qint64 m_handed = 0;
    double m_due = 0;  // the fraction of a sample owed to the stream
};
