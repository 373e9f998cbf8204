#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

// Echo cancellation, noise suppression and a high-pass filter for the
// microphone, fed with the reply exactly as it goes to the speakers. The
// processing works on 10 ms blocks: samples that do not yet fill one wait for
// the next call. Both streams are mono float in -1...1. Used only on the
// audio thread, except setMuted.
class VoiceProcessor {
public:
    // Nothing when the processing cannot be set up for these rates.
    static std::unique_ptr<VoiceProcessor> create(int captureRate, int renderRate);
    ~VoiceProcessor();
    VoiceProcessor(const VoiceProcessor&) = delete;
    VoiceProcessor& operator=(const VoiceProcessor&) = delete;

    // Cleans microphone samples and appends whole processed blocks to `out`.
    void processCapture(const float* samples, int count, std::vector<float>& out);
    // The far end: what the speakers play, after the speed change. It waits
    // and is analysed a block before each microphone block, so the canceller
    // always holds the same amount of far end when it cleans a block.
    void analyzeRender(const float* samples, int count);
    // Milliseconds between a reply sample reaching analyzeRender and its echo reaching processCapture.
    void setDelayMs(int milliseconds) { m_delayMs = milliseconds; }
    // A muted microphone sends silence; the echo canceller keeps learning.
    void setMuted(bool muted) { m_muted.store(muted, std::memory_order_relaxed); }

    int captureRate() const { return m_captureRate; }

private:
    VoiceProcessor(std::unique_ptr<webrtc::AudioProcessing> processing, int captureRate, int renderRate);
    // One block of the waiting far end into the canceller, if a whole one waits.
    void analyzeRenderBlock();

    std::unique_ptr<webrtc::AudioProcessing> m_processing;
    int m_captureRate;
    int m_renderRate;
    std::vector<float> m_captureCarry;
    std::vector<float> m_renderWaiting;
    std::vector<float> m_block;
    int m_delayMs = 40;
    std::atomic<bool> m_muted = false;
};
