#pragma once

#include <QString>

#include <optional>

// The one error a screen shows: an action's, held until the user dismisses it
// or an action succeeds (the user may have looked away), else a poll's, which
// goes with the next good poll. A dismissed action error is over; a new
// failure shows again, with the same text too. A dismissed error stays hidden
// while the polls keep failing with its text.
class HeldError {
public:
    void actionFailed(const QString& error);
    void actionSucceeded();
    void pollFailed(const QString& error);
    void pollSucceeded();
    // The user's Dismiss of what is shown.
    void dismiss();

    std::optional<QString> shown() const;
    bool holdsActionError() const { return action.has_value(); }

private:
    std::optional<QString> action;
    std::optional<QString> poll;
    std::optional<QString> dismissedPoll;  // the polls' text the user dismissed
};
