#pragma once

#include "Net/RecordFields.h"

#include <QtGlobal>

// What changed on the hub for one repository.
struct HFModelUpdateDTO {
    qint64 files = 0; // files that differ from the hub
    qint64 size = 0;  // bytes to download for them
    VORN_RECORD(HFModelUpdateDTO, files, size)
};
