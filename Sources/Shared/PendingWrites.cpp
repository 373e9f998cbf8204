#include "Shared/PendingWrites.h"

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
    if (count == 0)
        co_return true;
    auto ended = qCoro(this, &PendingWrites::idle, bound);
    co_await ended;
    co_return count == 0;
}
