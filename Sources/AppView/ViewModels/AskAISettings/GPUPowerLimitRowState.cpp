/*
 * Decides whether the power limit switch can be used and which text stands under it, and reads
 * typed watts strictly.
 */
#include "AppView/ViewModels/AskAISettings/GPUPowerLimitRowState.h"

#include "Shared/Localized.h"

GPUPowerLimitRowState GPUPowerLimitRowState::make(bool isOn, std::optional<bool> supported, const QString& sublabel)
{
    // An empty `supported` does not equal false, so an unknown answer leaves the switch usable
    // with the caller's sublabel.
    const bool refused = supported == false;
    return {!refused || isOn,
            refused ? localized("settings.gpu_power_guide.unsupported", "This computer's GPU does not support a power limit.")
                    : sublabel};
}

std::optional<qint64> GPUPowerLimitRowState::parseWatts(const QString& text)
{
    qsizetype start = 0;
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong also skips surrounding spaces; " 20" and "2.5" give
    // nothing.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    // toLongLong takes "-3" but not "+20": the sign is read here.
    const qint64 magnitude = text.mid(start).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return text.startsWith(u'-') ? -magnitude : magnitude;
}
