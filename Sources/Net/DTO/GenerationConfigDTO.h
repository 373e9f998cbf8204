/*
 * Holds a generation configuration in which each value may be missing, unlike
 * GlobalSettingsSamplingDTO, whose numbers are all plain fields.
 */
#pragma once

#include "Net/RecordCoder.h"


#include <optional>

struct GenerationConfigDTO {
    std::optional<qint64> maxContextWindow;
    std::optional<double> temperature;
    std::optional<double> topP;
    std::optional<qint64> topK;
    std::optional<double> repetitionPenalty;

    VORN_RECORD(GenerationConfigDTO, maxContextWindow, temperature, topP, topK, repetitionPenalty)
};
