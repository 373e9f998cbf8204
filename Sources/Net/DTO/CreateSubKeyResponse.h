/*
 * Reports whether a sub key was created, with the key record itself optional.
 */
#pragma once

#include "Net/DTO/SubKeyDTO.h"
#include "Net/RecordCoder.h"


#include <optional>

struct CreateSubKeyResponse {
    bool success = false;
    std::optional<SubKeyDTO> subKey;

    VORN_RECORD(CreateSubKeyResponse, success, subKey)
};
