#pragma once

#include "Net/DTO/ZQModelInfo.h"

#include <QList>

// Models that can be quantized, and every local model.
struct ZQModelsResponse {
    QList<ZQModelInfo> models;
    QList<ZQModelInfo> allModels;
    VORN_RECORD(ZQModelsResponse, models, allModels)
};
