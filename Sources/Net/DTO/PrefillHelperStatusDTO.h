/*
 * Reports a helper's state as text, with optional details around it. Only state is a plain field,
 * so a reader must check every other one for presence before using it.
 */
#pragma once

#include "Net/DTO/PrefillHelperCopy.h"
#include "Net/DTO/PrefillHelperLastPrompt.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QString>

#include <optional>

struct PrefillHelperStatusDTO {
    using Copy = PrefillHelperCopy;
    using LastPrompt = PrefillHelperLastPrompt;

    QString state;
    std::optional<QString> name;
    std::optional<QString> nodeId;
    std::optional<QString> link;
    // An absent count is distinct from a count of 0.
    std::optional<qint64> held;
    std::optional<qint64> layers;
    std::optional<QString> reason;
    std::optional<QString> path;
    std::optional<qint64> bytes;
    std::optional<qint64> free;
    std::optional<qint64> done;
    std::optional<qint64> secondsLeft;
    std::optional<bool> onBattery;
    // The nested record is present or absent as a whole; once present, its own fields are plain
    // numbers.
    std::optional<PrefillHelperLastPrompt> lastPrompt;
    std::optional<bool> outOfMemory;
    std::optional<QString> prompt;
    std::optional<qint64> left;
    // An absent list and an empty list are different values here.
    std::optional<QList<PrefillHelperCopy>> deleteCopies;

    VORN_RECORD(PrefillHelperStatusDTO, state, name, nodeId, link, held, layers, reason, path, bytes, free,
                done, secondsLeft, onBattery, lastPrompt, outOfMemory, prompt, left, deleteCopies)
    // "delete" is a C++ keyword, so the field carries another name.
    VORN_RECORD_KEYS({"deleteCopies", "delete"})
};
