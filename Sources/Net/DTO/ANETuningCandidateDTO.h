/*
 * Holds one row of a tuning run as a plain record: the switches and fractions of the split, then
 * its measurements. Optional fields keep a missing value apart from zero or false, and the label
 * doubles as the row's identifier.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QList>
#include <QString>

#include <optional>

// One measured split of the prefill between GPU, ANEs and CPU.
struct ANETuningCandidateDTO {
    QString label;
    std::optional<QString> detail;
    std::optional<QString> stage;
    bool enabled = false;
    std::optional<double> mlpFraction;
    bool gdnEnabled = false;
    std::optional<double> gdnFraction;
    std::optional<bool> cpuEnabled;
    std::optional<double> cpuFraction;
    std::optional<double> cpuDownFraction;
    std::optional<double> cpuGdnFraction;
    std::optional<bool> fusedDown;
    std::optional<QString> state;
    std::optional<double> processingTps;
    std::optional<double> latencyMs;
    QList<double> samples;
    std::optional<double> speedupPercent;
    std::optional<QString> error;

    // The reference points into this record and is valid only as long as the record lives.
    const QString& id() const { return label; }

    VORN_RECORD(ANETuningCandidateDTO, label, detail, stage, enabled, mlpFraction, gdnEnabled, gdnFraction,
                cpuEnabled, cpuFraction, cpuDownFraction, cpuGdnFraction, fusedDown, state, processingTps, latencyMs,
                samples, speedupPercent, error)
};
