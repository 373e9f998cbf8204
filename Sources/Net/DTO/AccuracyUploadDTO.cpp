/*
 * Reduces the upload's optional fields to one outcome by testing them in order of precedence, so
 * the order of the checks matters.
 */
#include "Net/DTO/AccuracyUploadDTO.h"

#include "Net/WebLink.h"

AccuracyUploadDTO::Outcome AccuracyUploadDTO::outcome() const
{
    if (skipped)
        return Outcome::skipped;
    if (error && !error->isEmpty())
        return Outcome::failed;
    // Without an openable address the outcome is none, even when duplicate is true.
    if (openableUrl())
        return duplicate.value_or(false) ? Outcome::alreadyPresent : Outcome::uploaded;
    return Outcome::none;
}

std::optional<QUrl> AccuracyUploadDTO::openableUrl() const
{
    return url ? openableWebLink(*url) : std::nullopt;
}
