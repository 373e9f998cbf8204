/*
 * Pairs a token count with a duration in seconds, both starting at zero.
 */
#pragma once

#include "Net/RecordCoder.h"


struct PrefillHelperLastPrompt {
    qint64 tokens = 0;
    double seconds = 0;

    VORN_RECORD(PrefillHelperLastPrompt, tokens, seconds)
};
