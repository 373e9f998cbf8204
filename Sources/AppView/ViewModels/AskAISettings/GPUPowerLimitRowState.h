#pragma once

#include <QString>

#include <optional>

// What the GPU power limit row shows and accepts, apart from its widgets.
struct GPUPowerLimitRowState {
    bool switchEnabled = true;
    QString sublabel;

    // An off switch cannot be turned on where the GPU refuses a cap; an on one
    // can still be turned off.
    static GPUPowerLimitRowState make(bool isOn, std::optional<bool> supported, const QString& sublabel);

    // The watts a typed text stands for: a whole decimal number with at most one
    // leading sign, within 64 bits; nothing for anything else. Not clamped: the
    // assistants clamp when they send it.
    static std::optional<qint64> parseWatts(const QString& text);
};
