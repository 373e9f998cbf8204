#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// The measured and applied context window of one long-context run.
struct ContextBenchResultDTO {
    QString modelId;
    qint64 targetTokens = 0;
    std::optional<qint64> nativeContextLength;
    qint64 measuredTokens = 0;
    qint64 verifiedTokens = 0;
    std::optional<qint64> verifiedPromptTokens;
    qint64 appliedTokens = 0;
    bool applied = false;
    QString cappedBy; // "target", "native", anything else: available memory
    qint64 attempts = 0;
    std::optional<double> prefillTps;
    double durationS = 0;

    // A speed not above 0 counts as unknown.
    std::optional<double> knownPrefillTps() const
    {
        return prefillTps && *prefillTps > 0 ? prefillTps : std::nullopt;
    }

    VORN_RECORD(ContextBenchResultDTO, modelId, targetTokens, nativeContextLength, measuredTokens, verifiedTokens,
                verifiedPromptTokens, appliedTokens, applied, cappedBy, attempts, prefillTps, durationS)
};
