#pragma once

#include "Net/RecordFields.h"

#include <QList>
#include <QString>

#include <optional>

// Body of a Hugging Face download: the whole repository without files,
// only the named files with them (an empty list is sent as such).
struct StartHFDownloadRequest {
    QString repoId;
    QString hfToken;
    std::optional<QList<QString>> files;
    VORN_RECORD(StartHFDownloadRequest, repoId, hfToken, files)
};
