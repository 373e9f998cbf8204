#pragma once

#include "Net/DTO/HFUploadModelInfo.h"

#include <QList>

// The models made by Zq quantization, and all local models.
struct HFUploadModelsResponse {
    QList<HFUploadModelInfo> zqModels;
    QList<HFUploadModelInfo> allModels;
    VORN_RECORD(HFUploadModelsResponse, zqModels, allModels)
};
