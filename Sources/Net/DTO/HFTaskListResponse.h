#pragma once

#include "Net/DTO/HFTaskDTO.h"

// All download tasks of one hub.
struct HFTaskListResponse {
    QList<HFTaskDTO> tasks;
    VORN_RECORD(HFTaskListResponse, tasks)
};
