#pragma once

#include "Net/DTO/HFModelInfo.h"

#include <QList>

// The hub's trending and most popular models; a model may stand in both.
struct HFRecommendedResponse {
    QList<HFModelInfo> trending;
    QList<HFModelInfo> popular;
    VORN_RECORD(HFRecommendedResponse, trending, popular)
};
