#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// One hub upload task; every field is required. The status stays text, so a
// state this program does not name still decodes (and counts as inactive).
struct HFUploadTaskDTO {
    enum class Status { pending, uploading, completed, failed, cancelled };

    QString taskId;
    QString modelName;
    QString modelPath;
    QString repoId;
    QString status;
    double progress = 0; // percent, 0...100
    QString error;
    double createdAt = 0;
    double startedAt = 0;
    double completedAt = 0;
    qint64 totalSize = 0;
    QString totalSizeFormatted;
    QString repoUrl;

    const QString& id() const { return taskId; }
    std::optional<Status> statusValue() const;
    // Pending or uploading.
    bool isActive() const;

    VORN_RECORD(HFUploadTaskDTO, taskId, modelName, modelPath, repoId, status, progress, error, createdAt, startedAt,
                completedAt, totalSize, totalSizeFormatted, repoUrl)
};

VORN_ENUM(HFUploadTaskDTO::Status, {HFUploadTaskDTO::Status::pending, "pending"},
          {HFUploadTaskDTO::Status::uploading, "uploading"}, {HFUploadTaskDTO::Status::completed, "completed"},
          {HFUploadTaskDTO::Status::failed, "failed"}, {HFUploadTaskDTO::Status::cancelled, "cancelled"})
