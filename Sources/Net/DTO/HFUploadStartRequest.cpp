/*
 * Builds an upload body whose README flags follow from the source path.
 */
#include "Net/DTO/HFUploadStartRequest.h"

HFUploadStartRequest HFUploadStartRequest::make(QString modelPath, QString repoId, QString hfToken,
                                                QString readmeSourcePath, bool redownloadNoticeChoice,
                                                bool isPrivate)
{
    // Must run before the std::move calls below, which may leave readmeSourcePath empty.
    const bool generated = readmeSourcePath.isEmpty();
    return {std::move(modelPath), std::move(repoId), std::move(hfToken), std::move(readmeSourcePath),
            generated,           generated && redownloadNoticeChoice, isPrivate};
}
