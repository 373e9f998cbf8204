/*
 * Carries a list of LoRA adapters as one record.
 */
#pragma once

#include "Net/DTO/LoRAAdapterDTO.h"
#include "Net/RecordCoder.h"

#include <QList>

struct LoRAAdapterListResponse {
    QList<LoRAAdapterDTO> adapters;

    VORN_RECORD(LoRAAdapterListResponse, adapters)
};
