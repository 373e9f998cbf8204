/*
 * Wraps the list of quantization tasks in one reply record.
 */
#pragma once

#include "Net/DTO/ZQTaskDTO.h"

#include <QList>

struct ZQTasksResponse {
    QList<ZQTaskDTO> tasks;
    VORN_RECORD(ZQTasksResponse, tasks)
};
