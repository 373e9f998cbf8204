/*
 * Tells from the status text alone whether a long-context run has ended.
 */
#include "Net/DTO/ContextBenchStatusResponse.h"

bool ContextBenchStatusResponse::isTerminal() const
{
    // Lower-casing lets "Completed" match; an unknown word counts as not ended.
    const QString word = status.toLower();
    return word == QLatin1String("completed") || word == QLatin1String("cancelled") || word == QLatin1String("error");
}
