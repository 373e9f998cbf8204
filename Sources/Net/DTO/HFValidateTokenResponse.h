#pragma once

#include "Net/DTO/HFOrgInfo.h"

#include <QList>

// The account that owns a valid token, and its organisations.
struct HFValidateTokenResponse {
    QString username;
    QList<HFOrgInfo> orgs;
    VORN_RECORD(HFValidateTokenResponse, username, orgs)
};
