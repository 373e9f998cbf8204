/*
 * Holds the default sampling values as plain numbers; a zero in a default-constructed record is
 * only the initial value, not a reported setting.
 */
#pragma once

#include "Net/RecordCoder.h"


struct GlobalSettingsSamplingDTO {
    qint64 maxContextWindow = 0;
    qint64 maxTokens = 0;
    double temperature = 0;
    double topP = 0;
    qint64 topK = 0;
    double repetitionPenalty = 0;

    VORN_RECORD(GlobalSettingsSamplingDTO, maxContextWindow, maxTokens, temperature, topP, topK,
                repetitionPenalty)
};
