/*
 * Carries the failure text that WebSearchTestResponse holds as its error.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct WebSearchTestFailure {
    QString message;

    VORN_RECORD(WebSearchTestFailure, message)
};
