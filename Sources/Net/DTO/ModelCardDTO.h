#pragma once

#include "Net/DTO/ModelCardFile.h"

#include <QList>
#include <QString>

#include <optional>

// The server's description of one hub repository before a download or update.
struct ModelCardDTO {
    QString modelCard; // README Markdown; empty when there is none
    std::optional<QString> pipelineTag;
    std::optional<QString> paramsFormatted;
    std::optional<QString> sizeFormatted;
    std::optional<qint64> downloads;
    std::optional<qint64> likes;
    std::optional<bool> isAdapter;
    std::optional<QList<ModelCardFile>> files;
    std::optional<QList<QString>> tags;
    std::optional<QString> layout; // "safetensors", "gguf" or anything else
    std::optional<qint64> downloadAllSize;
    std::optional<QList<QString>> updateFiles;
    std::optional<qint64> diskFree;
    std::optional<QString> unsupportedReason;

    // A README of only white space and line breaks counts as none.
    bool hasReadme() const { return !modelCard.trimmed().isEmpty(); }
    // Absent and empty lists both mean nothing is reported.
    QList<ModelCardFile> fileList() const { return files.value_or(QList<ModelCardFile>()); }
    QList<QString> updateFileNames() const { return updateFiles.value_or(QList<QString>()); }
    // A non-empty reason means the application cannot use the model at all.
    bool isUnsupported() const { return unsupportedReason && !unsupportedReason->isEmpty(); }

    VORN_RECORD(ModelCardDTO, modelCard, pipelineTag, paramsFormatted, sizeFormatted, downloads, likes, isAdapter,
                files, tags, layout, downloadAllSize, updateFiles, diskFree, unsupportedReason)
};
