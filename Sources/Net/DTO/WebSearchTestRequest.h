/*
 * Carries the provider choice, the settings of several providers and a result limit together.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct WebSearchTestRequest {
    QString provider;
    QString braveApiKey;
    QString searxngUrl;
    QString ddgsBackends;
    qint64 maxResults = 0;

    VORN_RECORD(WebSearchTestRequest, provider, braveApiKey, searxngUrl, ddgsBackends, maxResults)
};
