#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// An acceleration feature a leaderboard submission was tagged with.
struct BenchFeatureFlagDTO {
    QString key;
    QString label;
    std::optional<QString> detail;

    const QString& id() const { return key; }
    // "label · detail", or the label alone.
    QString chipText() const { return detail ? label + QStringLiteral(" · ") + *detail : label; }

    VORN_RECORD(BenchFeatureFlagDTO, key, label, detail)
};
