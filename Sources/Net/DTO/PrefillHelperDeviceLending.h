/*
 * Names a host and a model, either of which may be absent.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct PrefillHelperDeviceLending {
    std::optional<QString> host;
    std::optional<QString> model;

    VORN_RECORD(PrefillHelperDeviceLending, host, model)
};
