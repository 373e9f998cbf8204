/*
 * Tells whether lending is active; host, model, layers and size are optional, so active alone does
 * not guarantee them.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct PrefillLendingDTO {
    bool active = false;
    std::optional<QString> host;
    std::optional<QString> model;
    std::optional<qint64> layers;
    std::optional<double> activeGib;

    VORN_RECORD(PrefillLendingDTO, active, host, model, layers, activeGib)
};
