/*
 * Reports a running job as active unless its phase is some other text, testing for absence before
 * dereferencing it.
 */
#include "Net/DTO/AccuracyQueueStatus.h"

bool AccuracyQueueStatus::isActivelyEvaluating() const
{
    if (!running)
        return false;
    return !phase || *phase == QLatin1String("evaluating") || *phase == QLatin1String("loading")
        || *phase == QLatin1String("pending");
}
