/*
 * Describes one LoRA adapter as plain data.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct LoRAAdapterDTO {
    QString id;
    QString path;
    /* Absent and empty text are different states in the optional fields. */
    std::optional<QString> baseModel;
    qint64 rank = 0;
    QStringList targets;
    std::optional<QString> sizeFormatted;
    std::optional<QString> problem;

    VORN_RECORD(LoRAAdapterDTO, id, path, baseModel, rank, targets, sizeFormatted, problem)
};
