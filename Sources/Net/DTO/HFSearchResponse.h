#pragma once

#include "Net/DTO/HFModelInfo.h"

#include <QList>

// Search matches of one hub, in the server's order.
struct HFSearchResponse {
    QList<HFModelInfo> models;
    std::optional<qint64> total;
    VORN_RECORD(HFSearchResponse, models, total)
};
