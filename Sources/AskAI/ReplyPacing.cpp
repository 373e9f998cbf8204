#include "AskAI/ReplyPacing.h"

#include <algorithm>
#include <cmath>

void ReplyPacing::arrive(double chunkSeconds, double now, double speed)
{
    if (!start) {
        start = now;  // the first chunk sets the origin and measures nothing
    } else {
        // How long a player that started at the first chunk without a buffer would have run dry by now.
        const double lag = (now - *start) - seconds / speed;
        need = std::max(need, lag);
    }
    seconds += chunkSeconds;
}

std::optional<std::uint32_t> ReplyPacing::startBuffer(double sampleRate, double speed) const
{
    if (!start)
        return std::nullopt;
    // A lag of `need` seconds is covered by need x speed seconds of audio, plus a quarter.
    const double samples = std::trunc(sampleRate * (speed * (need * kMargin)));
    return std::uint32_t(std::clamp(samples, double(kSmallestStartBuffer), double(kLargestStartBuffer)));
}
