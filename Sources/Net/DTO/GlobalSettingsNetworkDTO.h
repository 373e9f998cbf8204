#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct GlobalSettingsNetworkDTO {
    QString httpProxy;
    QString httpsProxy;
    QString noProxy;
    QString caBundle;

    VORN_RECORD(GlobalSettingsNetworkDTO, httpProxy, httpsProxy, noProxy, caBundle)
    // One missing proxy must not fail the whole settings read, which every
    // settings screen depends on.
    VORN_RECORD_EMPTY_WHEN_ABSENT("httpProxy", "httpsProxy", "noProxy", "caBundle")
};
