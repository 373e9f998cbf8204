#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// Reply of deleting a model profile or a global template.
struct DeleteResponse {
    bool deleted = false;
    std::optional<QString> name;
    VORN_RECORD(DeleteResponse, deleted, name)
};
