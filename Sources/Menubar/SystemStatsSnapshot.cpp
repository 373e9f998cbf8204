/*
 * Turns a reading's byte counts into memory shares, never dividing by zero.
 */
#include "Menubar/SystemStatsSnapshot.h"

#include <algorithm>

double SystemStatsSnapshot::gpuMemoryFraction() const
{
    if (!gpuMemoryInUseBytes)
        return 0;
    // A card total that is present but 0 does not fall back to system memory.
    const quint64 whole = gpuMemoryTotalBytes.value_or(memory.totalBytes);
    return whole == 0 ? 0 : std::min(1.0, double(*gpuMemoryInUseBytes) / double(whole));
}

std::optional<double> SystemStatsSnapshot::memoryFraction() const
{
    if (memory.totalBytes == 0)
        return std::nullopt;
    // Not capped, unlike the graphics share.
    return (double(memory.wiredBytes) + double(memory.activeBytes) + double(memory.compressedBytes)) /
           double(memory.totalBytes);
}
