#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// The far end of echo cancellation: the samples handed to the sink wait here
// and go to the canceller as the sink's own clock says they are played, in
// an even stream at the microphone's pace. The sink pulls in bursts and its
// free room moves in jumps, so the canceller, fed by either, saw the reply
// jump back and forth by a tenth of a second and lost the echo. The stream
// keeps the microphone's pace exactly, sample for sample: the echo comes back
// on that clock, and a reference pulled by even a few samples against it
// leaves the canceller's filter out of step (a sample at 24 kHz is a sixth of
// a period at 4 kHz). The sink's clock only places the stream: at the start,
// and again when, averaged, it says the stream is far off. Room for a second
// of samples is kept from the start, the oldest going first. Used on the
// audio thread only.
class EchoReference {
public:
    using Feed = std::function<void(const float* samples, int count)>;

    // How far ahead of the sink's clock the canceller is fed: more than the
    // stream may stray from the clock (kDriftMs), so the echo never comes before its reference.
    static constexpr int kLeadMs = 40;
    // Behind the clock by more than this, the stream jumps to it at once (a new stream).
    static constexpr int kJumpMs = 50;
    // The clock's word from one delivery to the next wanders by about 10 ms
    // while the echo stays where it was: it is averaged over about a second
    // (this weight per delivery), and the stream moves only when the average
    // is this far off, in one step.
    static constexpr double kClockWeight = 0.02;
    static constexpr int kDriftMs = 20;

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
    double m_due = 0;  // the samples owed to the stream (below 0: held back)
    double m_drift = 0;  // the averaged distance to where the clock says the stream should be
    bool m_placed = false;
};
