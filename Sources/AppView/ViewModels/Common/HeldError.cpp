#include "AppView/ViewModels/Common/HeldError.h"

void HeldError::actionFailed(const QString& error)
{
    action = error;
}

void HeldError::actionSucceeded()
{
    action.reset();
}

void HeldError::pollFailed(const QString& error)
{
    if (poll != error)
        pollDismissed = false;
    poll = error;
}

void HeldError::pollSucceeded()
{
    poll.reset();
    pollDismissed = false;
}

void HeldError::dismiss()
{
    action.reset();
    pollDismissed = poll.has_value();
}

std::optional<QString> HeldError::shown() const
{
    if (action)
        return action;
    if (poll && !pollDismissed)
        return poll;
    return std::nullopt;
}
