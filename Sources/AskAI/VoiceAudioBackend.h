#pragma once

#include "AskAI/SampleRateConverter.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The sound devices under a voice session's audio engine: the microphone with
// voice processing and its tap, and a reply player behind a speed change. The
// engine's bookkeeping sits on top of this, so it runs the same over a real
// sound server and over a test's fake. Called on the main thread, except the
// tap block, which the backend calls on its audio thread.
class VoiceAudioBackend {
public:
    struct InputFormat {
        double sampleRate = 0;
        int channels = 0;
        bool usable() const { return sampleRate > 0 && channels > 0; }
    };
    // Interleaved float samples of the input format, `frames` per channel.
    using TapBlock = std::function<void(const float* interleaved, int frames)>;

    virtual ~VoiceAudioBackend() = default;

    virtual void enableVoiceProcessing() = 0;  // throws VoiceAudioError when refused
    virtual InputFormat inputFormat() const = 0;
    virtual void connectGraph(InputFormat input) = 0;
    virtual void installTap(InputFormat input, TapBlock block) = 0;
    virtual void removeTap() = 0;
    // The converter the tap brings the microphone to 24 kHz with; nothing for a rate it cannot convert.
    virtual std::unique_ptr<SampleRateConverter> makeConverter(double inputRate, int outputRate) const = 0;
    virtual void startEngine() = 0;  // throws VoiceAudioError
    virtual void stopEngine() = 0;

    // The reply player: mono float samples at 24 kHz, before the speed change.
    virtual void schedule(std::vector<float> samples) = 0;
    virtual void play() = 0;
    virtual void stopPlayer() = 0;
    // Samples of the scheduled audio played since play(), counted at 24 kHz
    // before the speed change; nothing while the player has no render time.
    virtual std::optional<qint64> playerSampleTime() const = 0;
    virtual double speed() const = 0;
    virtual void setSpeed(double speed) = 0;      // without a change of pitch; bypassed at exactly 1.0
    virtual void setInputMuted(bool muted) = 0;   // the voice-processed microphone sends silence

    // Monotonic seconds, for the arrival pacing of replies.
    virtual double uptime() const = 0;

    // Set by the engine: called on the main thread when a device or route changes.
    std::function<void()> onConfigurationChange;
};
