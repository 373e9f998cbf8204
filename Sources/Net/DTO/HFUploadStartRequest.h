#pragma once

#include "Net/RecordFields.h"

#include <QString>

// Body of publishing a quantized model; all seven keys always travel.
struct HFUploadStartRequest {
    QString modelPath;
    QString repoId;
    QString hfToken;
    QString readmeSourcePath; // empty: the server writes a default model card
    bool autoReadme = true;
    bool redownloadNotice = true;
    bool private_ = false; // "private" is a C++ keyword

    // A copied README (a non-empty source path) turns the generated card and
    // its re-download notice off, whatever the notice choice says.
    static HFUploadStartRequest make(QString modelPath, QString repoId, QString hfToken, QString readmeSourcePath,
                                     bool redownloadNoticeChoice, bool isPrivate);

    VORN_RECORD(HFUploadStartRequest, modelPath, repoId, hfToken, readmeSourcePath, autoReadme, redownloadNotice,
                private_)
    VORN_RECORD_KEYS({"private_", "private"})
};
