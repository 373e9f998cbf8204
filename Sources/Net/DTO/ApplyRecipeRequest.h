/*
 * Carries the single recipe text that an apply request consists of.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct ApplyRecipeRequest {
    QString recipe;

    VORN_RECORD(ApplyRecipeRequest, recipe)
};
