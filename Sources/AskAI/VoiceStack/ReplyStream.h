#pragma once

#include <QElapsedTimer>
#include <QIODevice>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

// The spoken reply as the sound device pulls it: mono float samples at
// 24 kHz, through a tempo change without a change of pitch (bypassed at
// exactly 1.0), followed by silence whenever nothing waits. It remembers which
// reply position each sample it hands out stands for, so the position heard
// now can be told in reply samples before the speed change, whatever the speed.
// schedule, play, stop, setSpeed and playedSamples are called on the main
// thread; readData on the audio thread. The lock is held only for short
// bookkeeping, never across a device call.
class ReplyStream : public QIODevice {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 24000;

    ReplyStream();
    ~ReplyStream() override;

    void schedule(std::vector<float> samples);
    // Starts a run: positions count from here.
    void play();
    // Drops everything scheduled and ends the run.
    void stop();
    void setSpeed(double speed);
    double speed() const;

    // Reply samples of the current run heard by now; nothing before play().
    std::optional<qint64> playedSamples() const;

    // Called on the audio thread with every block handed to the device (the far end of echo cancellation).
    std::function<void(const float* samples, int count)> onRender;
    // The device's buffered samples, asked on the audio thread at each pull.
    std::function<qint64()> deviceBufferedSamples;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // A stretch of handed-out samples and the reply positions it covers.
    struct Segment {
        qint64 outStart;
        qint64 outCount;
        double positionStart;
        double positionEnd;
    };

    int produce(float* out, int count);
    int takeInput(float* out, int count);
    void noteSegment(qint64 outStart, int count, double positionEnd);

    mutable std::mutex m_lock;
    std::deque<std::vector<float>> m_queue;
    std::size_t m_frontOffset = 0;
    std::unique_ptr<soundtouch::SoundTouch> m_stretch;
    std::vector<float> m_scratch;
    double m_speed = 1.0;
    bool m_playing = false;
    quint64 m_run = 0;               // which run the audio-thread state belongs to
    quint64 m_stretchRun = 0;
    qint64 m_handed = 0;             // samples handed to the device since it opened
    qint64 m_inputTaken = 0;         // reply samples taken into the stretcher in this run
    double m_position = 0;           // reply position reached by the samples handed out
    std::vector<Segment> m_segments; // of the current run, oldest first
    // Where the device stood at the last pull: played up to (handed - buffered) at that time.
    qint64 m_handedAtPull = 0;
    qint64 m_bufferedAtPull = 0;
    QElapsedTimer m_sincePull;
};
