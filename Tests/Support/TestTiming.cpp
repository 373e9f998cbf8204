/*
 * Multiplies a wait by the environment's factor, read afresh on each call: with 2.5, 15 ms becomes
 * 37 ms.
 */
#include "Support/TestTiming.h"

#include <QString>

std::chrono::milliseconds scaledTimeout(std::chrono::milliseconds base)
{
    bool ok = false;
    const double factor = qEnvironmentVariable("VORN_TEST_TIME_FACTOR").toDouble(&ok);
    // A missing, unparsable, zero or negative factor leaves the wait unchanged.
    if (!ok || factor <= 0)
        return base;
    return std::chrono::milliseconds(static_cast<long long>(base.count() * factor));
}
