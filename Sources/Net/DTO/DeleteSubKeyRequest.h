/*
 * Identifies the sub key to delete by its key text, not its name.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct DeleteSubKeyRequest {
    QString key;

    VORN_RECORD(DeleteSubKeyRequest, key)
};
