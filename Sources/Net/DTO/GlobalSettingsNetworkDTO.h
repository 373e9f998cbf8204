/*
 * Holds the network section: proxies and a certificate bundle, each a plain text.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct GlobalSettingsNetworkDTO {
    QString httpProxy;
    QString httpsProxy;
    QString noProxy;
    QString caBundle;

    VORN_RECORD(GlobalSettingsNetworkDTO, httpProxy, httpsProxy, noProxy, caBundle)
};
