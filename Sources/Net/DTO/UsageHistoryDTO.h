/*
 * Combines overall totals, per-model totals and daily token lists. The same UsageTotalsDTO serves
 * both levels; its optional modelId can tell them apart.
 */
#pragma once

#include "Net/DTO/UsageDayDTO.h"
#include "Net/DTO/UsageTotalsDTO.h"
#include "Net/RecordCoder.h"

#include <QList>

#include <optional>

struct UsageHistoryDTO {
    std::optional<bool> enabled;
    bool available = false;
    qint64 droppedRequests = 0;
    UsageTotalsDTO totals;
    QList<UsageTotalsDTO> models;
    QList<UsageDayDTO> heatmap;

    VORN_RECORD(UsageHistoryDTO, enabled, available, droppedRequests, totals, models, heatmap)
};
