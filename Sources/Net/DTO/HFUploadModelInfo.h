#pragma once

#include "Net/RecordFields.h"

#include <QString>

// One local model offered as an upload's README source.
struct HFUploadModelInfo {
    QString path;
    QString name;
    QString sizeFormatted;
    bool hasReadme = false;
    const QString& id() const { return path; }
    VORN_RECORD(HFUploadModelInfo, path, name, sizeFormatted, hasReadme)
};
