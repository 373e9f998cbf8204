#include "AskAI/VoiceStack/VoiceProcessor.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>

namespace {

int blockSize(int rate) { return rate * webrtc::AudioProcessing::kChunkSizeMs / 1000; }

// Appends `samples` to `carry`, hands each whole block to `run` and keeps the rest.
template <typename Run>
void inBlocks(std::vector<float>& carry, const float* samples, int count, int size, Run run)
{
    carry.insert(carry.end(), samples, samples + count);
    std::size_t start = 0;
    for (; start + std::size_t(size) <= carry.size(); start += std::size_t(size))
        run(carry.data() + start);
    carry.erase(carry.begin(), carry.begin() + std::ptrdiff_t(start));
}

}

std::unique_ptr<VoiceProcessor> VoiceProcessor::create(int captureRate, int renderRate)
{
    if (blockSize(captureRate) <= 0 || blockSize(renderRate) <= 0)
        return nullptr;
    webrtc::Config config;
    // The canceller takes the delay it is told (the far end arrives as it is
    // played) rather than searching for one: over a speaker-to-microphone
    // loop at full loudness its own search lost the echo for a fifth of a
    // second at a time, long enough to pass for the user barging in. The
    // extended filter covers what the estimate misses.
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(false));
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    std::unique_ptr<webrtc::AudioProcessing> processing(webrtc::AudioProcessing::Create(config));
    if (!processing)
        return nullptr;
    const bool enabled = processing->echo_cancellation()->Enable(true) == webrtc::AudioProcessing::kNoError
                         && processing->noise_suppression()->Enable(true) == webrtc::AudioProcessing::kNoError
                         && processing->high_pass_filter()->Enable(true) == webrtc::AudioProcessing::kNoError;
    if (!enabled)
        return nullptr;
    // The lightest suppression: the stronger ones silence a user who speaks
    // over a loud reply. What echo it leaves is held down by the residual echo gate.
    processing->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kLowSuppression);
    processing->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh);
    return std::unique_ptr<VoiceProcessor>(new VoiceProcessor(std::move(processing), captureRate, renderRate));
}

VoiceProcessor::VoiceProcessor(std::unique_ptr<webrtc::AudioProcessing> processing, int captureRate, int renderRate)
    : m_processing(std::move(processing))
    , m_captureRate(captureRate)
    , m_renderRate(renderRate)
{
    m_block.resize(std::size_t(std::max(blockSize(captureRate), blockSize(renderRate))));
}

VoiceProcessor::~VoiceProcessor() = default;

void VoiceProcessor::processCapture(const float* samples, int count, std::vector<float>& out)
{
    const int size = blockSize(m_captureRate);
    const webrtc::StreamConfig stream(m_captureRate, 1);
    inBlocks(m_captureCarry, samples, count, size, [&](const float* block) {
        analyzeRenderBlock();
        std::copy(block, block + size, m_block.begin());
        float* channel = m_block.data();
        m_processing->set_stream_delay_ms(m_delayMs);
        if (m_processing->ProcessStream(&channel, stream, stream, &channel) != webrtc::AudioProcessing::kNoError)
            std::copy(block, block + size, m_block.begin());  // an unprocessed block beats a gap
        if (m_muted.load(std::memory_order_relaxed))
            std::fill(m_block.begin(), m_block.begin() + size, 0.0f);
        out.insert(out.end(), m_block.begin(), m_block.begin() + size);
    });
    // More than a block still waiting: the reference was moved ahead; it catches up at once.
    while (m_renderWaiting.size() >= 2 * std::size_t(blockSize(m_renderRate)))
        analyzeRenderBlock();
}

void VoiceProcessor::analyzeRender(const float* samples, int count)
{
    m_renderWaiting.insert(m_renderWaiting.end(), samples, samples + count);
}

void VoiceProcessor::analyzeRenderBlock()
{
    const std::size_t size = std::size_t(blockSize(m_renderRate));
    if (m_renderWaiting.size() < size)
        return;
    const webrtc::StreamConfig stream(m_renderRate, 1);
    std::copy(m_renderWaiting.begin(), m_renderWaiting.begin() + std::ptrdiff_t(size), m_block.begin());
    m_renderWaiting.erase(m_renderWaiting.begin(), m_renderWaiting.begin() + std::ptrdiff_t(size));
    float* channel = m_block.data();
    m_processing->ProcessReverseStream(&channel, stream, stream, &channel);
}
