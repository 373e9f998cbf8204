#pragma once

#include <cstdint>
#include <optional>

// How unevenly the audio of one spoken reply arrived, and the start buffer
// that would have covered it. A plain value for one reply.
struct ReplyPacing {
    static constexpr std::uint32_t kSmallestStartBuffer = 3840;  // 160 ms at 24 kHz
    static constexpr std::uint32_t kLargestStartBuffer = 24000;  // 1 s at 24 kHz
    static constexpr double kMargin = 1.25;

    std::optional<double> start;  // monotonic seconds at which the first chunk arrived
    double seconds = 0;           // reply audio received so far, at normal speed
    double need = 0;              // the largest lag of the arrival behind playback

    // One chunk of `chunkSeconds` (at normal speed) arriving at `now`, played at `speed`.
    void arrive(double chunkSeconds, double now, double speed);

    // The next start buffer in samples; nothing when no chunk arrived.
    std::optional<std::uint32_t> startBuffer(double sampleRate, double speed) const;

    bool operator==(const ReplyPacing&) const = default;
};
