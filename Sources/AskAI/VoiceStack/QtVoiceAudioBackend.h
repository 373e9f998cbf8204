#pragma once

#include "AskAI/VoiceAudioBackend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <memory>

class ReplyStream;
class SoundDeviceWatcher;
class VoiceProcessor;

// The voice session's sound devices on the desktop's sound server: the
// default microphone through echo cancellation and noise suppression, and the
// reply played on the default output through the tempo change. Capture and
// playback run on their own audio thread, so a busy interface never makes
// them stutter; the calls here block only for the moment it takes that
// thread to open or close a device.
class QtVoiceAudioBackend final : public QObject, public VoiceAudioBackend {
    Q_OBJECT
public:
    QtVoiceAudioBackend();
    ~QtVoiceAudioBackend() override;

    void enableVoiceProcessing() override;
    InputFormat inputFormat() const override;
    void connectGraph(InputFormat input) override;
    void installTap(InputFormat input, TapBlock block) override;
    void removeTap() override;
    std::unique_ptr<SampleRateConverter> makeConverter(double inputRate, int outputRate) const override;
    void startEngine() override;
    void stopEngine() override;

    void schedule(std::vector<float> samples) override;
    void play() override;
    void stopPlayer() override;
    std::optional<qint64> playerSampleTime() const override;
    double speed() const override;
    void setSpeed(double speed) override;
    void setInputMuted(bool muted) override;

    double uptime() const override;

private:
    class Devices;

    QAudioDevice microphone() const;
    QAudioDevice speakers() const;
    // A device of the running audio went away.
    void devicesChanged();
    // The sound server's devices changed.
    void deviceListChanged();

    QThread m_audioThread;
    Devices* m_devices;  // lives on the audio thread
    std::shared_ptr<ReplyStream> m_reply;
    std::shared_ptr<VoiceProcessor> m_processor;
    SoundDeviceWatcher* m_deviceWatcher;
    QElapsedTimer m_clock;
    bool m_processingWanted = false;
    bool m_muted = false;
    bool m_running = false;
};
