#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// One quantization task; every field is required. The status stays text,
// so a state this program does not name still decodes.
struct ZQTaskDTO {
    enum class Status { pending, loading, quantizing, saving, completed, failed, cancelled };

    QString taskId;
    QString modelName;
    QString modelPath;
    double zqLevel = 0;
    QString outputName;
    QString outputPath;
    QString status;
    double progress = 0; // percent, 0...100
    QString phase;
    QString error;
    double createdAt = 0;
    double startedAt = 0;   // not above 0: not started
    double completedAt = 0; // not above 0: not ended
    qint64 sourceSize = 0;
    qint64 outputSize = 0;
    QString dtype;

    const QString& id() const { return taskId; }
    std::optional<Status> statusValue() const;
    // pending, loading, quantizing or saving; unknown texts count as terminal.
    bool isRunning() const;
    // Seconds from start (or creation) to end (or `now`), never negative.
    double elapsedSeconds(double now) const;

    VORN_RECORD(ZQTaskDTO, taskId, modelName, modelPath, zqLevel, outputName, outputPath, status, progress, phase,
                error, createdAt, startedAt, completedAt, sourceSize, outputSize, dtype)
};

VORN_ENUM(ZQTaskDTO::Status, {ZQTaskDTO::Status::pending, "pending"}, {ZQTaskDTO::Status::loading, "loading"},
          {ZQTaskDTO::Status::quantizing, "quantizing"}, {ZQTaskDTO::Status::saving, "saving"},
          {ZQTaskDTO::Status::completed, "completed"}, {ZQTaskDTO::Status::failed, "failed"},
          {ZQTaskDTO::Status::cancelled, "cancelled"})
