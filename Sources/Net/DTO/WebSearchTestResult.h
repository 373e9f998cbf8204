/*
 * Holds one search hit as title, address and snippet texts.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct WebSearchTestResult {
    QString title;
    QString url;
    QString snippet;

    VORN_RECORD(WebSearchTestResult, title, url, snippet)
};
