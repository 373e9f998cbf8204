/*
 * Describes one Brumo model with its memory use, memory budget and log path, of which only the id
 * is required.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsBrumoModel {
    QString id;
    std::optional<qint64> memoryBytes;
    std::optional<qint64> memoryBudgetBytes;
    std::optional<QString> logPath;

    VORN_RECORD(GlobalSettingsBrumoModel, id, memoryBytes, memoryBudgetBytes, logPath)
};
