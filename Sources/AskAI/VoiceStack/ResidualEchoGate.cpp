/*
 * Measures the reply's energy in 10 ms blocks kept in a ring, and scales down microphone blocks
 * that fall too far below the loudest of them. hearFarEnd must therefore get the reply before
 * apply judges its echo; a block split over two calls is carried on in m_sum and m_summed.
 */
#include "AskAI/VoiceStack/ResidualEchoGate.h"

#include <algorithm>
#include <cmath>

void ResidualEchoGate::hearFarEnd(const float* samples, int count, int rate)
{
    const int block = rate * kBlockMs / 1000;
    for (int i = 0; i < count; ++i) {
        m_sum += double(samples[i]) * samples[i];
        if (++m_summed < block)
            continue;
        m_farEnergy[std::size_t(m_next)] = m_sum / block;
        if (m_sum / block > kHeardEnergy)
            m_heardMs = std::min(m_heardMs + kBlockMs, kLearningMs);
        m_next = (m_next + 1) % kBlocks;
        m_sum = 0;
        m_summed = 0;
    }
}

double ResidualEchoGate::loudestFarEnd() const
{
    return *std::max_element(m_farEnergy.begin(), m_farEnergy.end());
}

void ResidualEchoGate::apply(float* samples, int count, int rate)
{
    const double farEnd = loudestFarEnd();
    if (farEnd <= 0)
        return;
    const double margin = m_heardMs < kLearningMs ? kLearningMarginDb : kEchoMarginDb;
    // For a far end of 0.01 the limit is about 0.00003 at 25 dB, but 0.001 at the learning margin
    // of 10 dB.
    const double echoBelow = farEnd * std::pow(10.0, -margin / 10);
    // A zero step would keep the loop below from ending.
    const int block = std::max(1, rate * kBlockMs / 1000);
    for (int start = 0; start < count; start += block) {
        const int length = std::min(block, count - start);
        double energy = 0;
        for (int i = start; i < start + length; ++i)
            energy += double(samples[i]) * samples[i];
        if (energy / length >= echoBelow)
            continue;
        for (int i = start; i < start + length; ++i)
            samples[i] *= float(kAttenuation);
    }
}

void ResidualEchoGate::clear()
{
    m_farEnergy.fill(0);
    m_next = 0;
    m_sum = 0;
    m_summed = 0;
    // Learning starts over, so the stricter margin applies again.
    m_heardMs = 0;
}
