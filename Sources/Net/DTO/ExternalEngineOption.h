/*
 * Describes one selectable external engine, whether it is compatible, and optionally a reason and
 * a draft repository.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct ExternalEngineOption {
    QString id;
    QString label;
    bool compatible = false;
    std::optional<QString> reason;
    std::optional<QString> draftRepo;

    VORN_RECORD(ExternalEngineOption, id, label, compatible, reason, draftRepo)
};
