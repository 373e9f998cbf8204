#include "Shared/PendingWrites.h"

#include <QDeadlineTimer>

#include <QCoroSignal>

PendingWrites& PendingWrites::instance()
{
    static PendingWrites* writes = new PendingWrites;  // lives as long as the process
    return *writes;
}

PendingWrites::Hold::Hold()
{
    instance().add(1);
}

PendingWrites::Hold::~Hold()
{
    if (active)
        instance().add(-1);
}

PendingWrites::Hold::Hold(Hold&& other) noexcept
{
    other.active = false;
}

void PendingWrites::add(int delta)
{
    count += delta;
    if (count == 0)
        emit idle();
}

void PendingWrites::requestSave()
{
    emit saveRequested();
}

QCoro::Task<bool> PendingWrites::settle(std::chrono::milliseconds bound)
{
    // The wait's timer is a coarse one, which may fire up to 5 % early: the
    // wait goes on for what is left of the bound.
    const QDeadlineTimer deadline(bound, Qt::PreciseTimer);
    while (count != 0 && !deadline.hasExpired()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        auto ended = qCoro(this, &PendingWrites::idle, left);
        co_await ended;
    }
    co_return count == 0;
}
