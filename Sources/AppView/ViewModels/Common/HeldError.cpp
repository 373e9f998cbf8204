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
    if (dismissedPoll != error)
        dismissedPoll.reset();
    poll = error;
}

void HeldError::pollSucceeded()
{
    poll.reset();
    dismissedPoll.reset();
}

void HeldError::dismiss()
{
    // The polls' failure under the action's is dismissed with it; with none,
    // the action's text is: a poll failing with it next is the same failure.
    dismissedPoll = poll ? poll : action;
    action.reset();
}

std::optional<QString> HeldError::shown() const
{
    if (action)
        return action;
    if (poll && poll != dismissedPoll)
        return poll;
    return std::nullopt;
}
