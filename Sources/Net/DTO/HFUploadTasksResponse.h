/*
 * Carries a list of upload tasks as one record.
 */
#pragma once

#include "Net/DTO/HFUploadTaskDTO.h"

#include <QList>

struct HFUploadTasksResponse {
    QList<HFUploadTaskDTO> tasks;
    VORN_RECORD(HFUploadTasksResponse, tasks)
};
