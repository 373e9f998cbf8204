#pragma once

#include "Net/RecordFields.h"

#include <QList>
#include <QString>

#include <optional>

// One download task of either hub (Hugging Face or ModelScope). The status
// stays text, so a state this program does not name still decodes.
struct HFTaskDTO {
    enum class Status { pending, downloading, completed, failed, cancelled, paused };

    QString taskId;
    QString repoId;
    QString status;
    double progress = 0; // percent, 0...100
    qint64 totalSize = 0;
    qint64 downloadedSize = 0;
    std::optional<double> speedBps;
    std::optional<qint64> etaSeconds;
    QString error;
    double createdAt = 0;
    double startedAt = 0;
    double completedAt = 0;
    qint64 retryCount = 0;
    std::optional<QList<QString>> files;
    std::optional<QList<QString>> ggufFiles;

    const QString& id() const { return taskId; }
    // The status as a case; none for any text outside the six raw values.
    std::optional<Status> statusValue() const;
    // "512 B/s", "1.5 KB/s", "100 KB/s", ...; none without a speed.
    std::optional<QString> speedText() const;
    // "2h 30m", "5m 7s", "42s"; none without an estimate.
    std::optional<QString> etaText() const;

    VORN_RECORD(HFTaskDTO, taskId, repoId, status, progress, totalSize, downloadedSize, speedBps, etaSeconds,
                error, createdAt, startedAt, completedAt, retryCount, files, ggufFiles)
};

VORN_ENUM(HFTaskDTO::Status, {HFTaskDTO::Status::pending, "pending"},
          {HFTaskDTO::Status::downloading, "downloading"}, {HFTaskDTO::Status::completed, "completed"},
          {HFTaskDTO::Status::failed, "failed"}, {HFTaskDTO::Status::cancelled, "cancelled"},
          {HFTaskDTO::Status::paused, "paused"})
