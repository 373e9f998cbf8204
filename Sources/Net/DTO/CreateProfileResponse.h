#pragma once

#include "Net/DTO/ProfileDTO.h"

// The model profile just created.
struct CreateProfileResponse {
    ProfileDTO profile;
    VORN_RECORD(CreateProfileResponse, profile)
};
