#pragma once

#include "Net/RecordFields.h"

#include <QString>

// Body of a ModelScope download.
struct StartMSDownloadRequest {
    QString modelId;
    QString msToken;
    VORN_RECORD(StartMSDownloadRequest, modelId, msToken)
};
