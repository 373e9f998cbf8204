/*
 * Interprets a task's status text and timestamps.
 */
#include "Net/DTO/ZQTaskDTO.h"

#include "Net/EnumRawValue.h"

#include <algorithm>

std::optional<ZQTaskDTO::Status> ZQTaskDTO::statusValue() const
{
    return enumFromRawValue<Status>(status);
}

bool ZQTaskDTO::isRunning() const
{
    const std::optional<Status> value = statusValue();
    // Comparing an empty optional with a case gives false, so an unknown status is not running.
    return value == Status::pending || value == Status::loading || value == Status::quantizing
        || value == Status::saving;
}

double ZQTaskDTO::elapsedSeconds(double now) const
{
    // With createdAt 100, startedAt 0, completedAt 0 and now 130, the result is 30.
    const double start = startedAt > 0 ? startedAt : createdAt;
    const double end = completedAt > 0 ? completedAt : now;
    return std::max(0.0, end - start);
}
