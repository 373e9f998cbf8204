/*
 * Derives an upload's state and openable link from its status text.
 */
#include "Net/DTO/HFUploadTaskDTO.h"

#include "Net/EnumRawValue.h"
#include "Net/WebLink.h"

std::optional<HFUploadTaskDTO::Status> HFUploadTaskDTO::statusValue() const
{
    return enumFromRawValue<Status>(status);
}

bool HFUploadTaskDTO::isActive() const
{
    // An unknown status gives an empty optional, which equals neither enumerator, hence inactive.
    const std::optional<Status> value = statusValue();
    return value == Status::pending || value == Status::uploading;
}

std::optional<QUrl> HFUploadTaskDTO::openableRepoUrl() const
{
    if (statusValue() != Status::completed)
        return std::nullopt;
    return openableWebLink(repoUrl);
}
