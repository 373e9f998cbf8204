#include "Net/DTO/HFUploadTaskDTO.h"

#include "Net/EnumRawValue.h"

std::optional<HFUploadTaskDTO::Status> HFUploadTaskDTO::statusValue() const
{
    return enumFromRawValue<Status>(status);
}

bool HFUploadTaskDTO::isActive() const
{
    const std::optional<Status> value = statusValue();
    return value == Status::pending || value == Status::uploading;
}

std::optional<QUrl> HFUploadTaskDTO::openableRepoUrl() const
{
    const QUrl url(repoUrl, QUrl::StrictMode);
    if (statusValue() != Status::completed || repoUrl.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}
