#pragma once

#include "Net/DTO/ProfileDTO.h"

// The model profile after the change.
struct UpdateProfileResponse {
    ProfileDTO profile;
    VORN_RECORD(UpdateProfileResponse, profile)
};
