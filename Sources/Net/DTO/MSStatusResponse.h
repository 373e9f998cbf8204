#pragma once

#include "Net/RecordFields.h"

// Whether the server can download from ModelScope at all.
struct MSStatusResponse {
    bool available = false;
    VORN_RECORD(MSStatusResponse, available)
};
