/*
 * Holds one named copy and its byte count, as listed by PrefillHelperStatusDTO.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct PrefillHelperCopy {
    QString name;
    qint64 bytes = 0;

    VORN_RECORD(PrefillHelperCopy, name, bytes)
};
