#pragma once

#include "Net/DTO/ProfileDTO.h"

// The profiles of one model.
struct ProfileListResponse {
    QList<ProfileDTO> profiles;
    VORN_RECORD(ProfileListResponse, profiles)
};
