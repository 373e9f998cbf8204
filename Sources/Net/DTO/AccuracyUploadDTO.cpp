#include "Net/DTO/AccuracyUploadDTO.h"

#include <QUrl>

AccuracyUploadDTO::Outcome AccuracyUploadDTO::outcome() const
{
    if (skipped)
        return Outcome::skipped;
    if (error && !error->isEmpty())
        return Outcome::failed;
    if (url && QUrl(*url, QUrl::StrictMode).isValid() && !url->isEmpty())
        return duplicate.value_or(false) ? Outcome::alreadyPresent : Outcome::uploaded;
    return Outcome::none;
}
