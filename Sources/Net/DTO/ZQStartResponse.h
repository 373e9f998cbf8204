#pragma once

#include "Net/DTO/ZQTaskDTO.h"

// Reply of starting a quantization; success false means the server refused.
struct ZQStartResponse {
    bool success = false;
    std::optional<ZQTaskDTO> task;
    VORN_RECORD(ZQStartResponse, success, task)
};
