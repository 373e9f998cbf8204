/*
 * Groups the detected state of external engines, with Brumo as its one optional entry.
 */
#pragma once

#include "Net/DTO/GlobalSettingsBrumoStatus.h"
#include "Net/RecordCoder.h"


#include <optional>

struct GlobalSettingsExternalEnginesStatus {
    std::optional<GlobalSettingsBrumoStatus> brumo;

    VORN_RECORD(GlobalSettingsExternalEnginesStatus, brumo)
};
