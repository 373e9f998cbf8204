/*
 * Finds this run by identifier in the returned queue, where index 2 means two runs ahead.
 */
#include "Net/DTO/BenchStartResponse.h"

qint64 BenchStartResponse::runsAhead() const
{
    if (!queueId || !queue)
        return 0;
    for (qsizetype i = 0; i < queue->size(); ++i) {
        if (queue->at(i).queueId == queueId)
            return i;
    }
    return 0;
}
