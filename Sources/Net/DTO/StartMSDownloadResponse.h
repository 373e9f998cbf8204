#pragma once

#include "Net/DTO/HFTaskDTO.h"

// Reply of starting or retrying a download; the task is the new or restarted one.
struct StartMSDownloadResponse {
    bool success = false;
    std::optional<HFTaskDTO> task;
    VORN_RECORD(StartMSDownloadResponse, success, task)
};
