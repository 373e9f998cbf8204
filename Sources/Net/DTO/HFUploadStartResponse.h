#pragma once

#include "Net/DTO/HFUploadTaskDTO.h"

// Reply of starting an upload; success false means the server refused.
struct HFUploadStartResponse {
    bool success = false;
    std::optional<HFUploadTaskDTO> task;
    VORN_RECORD(HFUploadStartResponse, success, task)
};
