#pragma once

#include <optional>

// Which termination requests really end the process. Only a quit the
// application itself asked for, or one the system makes when the session
// ends, terminates; any other request only hides the windows.
namespace QuitGate {

// Why the system asks the application to quit. On Linux the session manager's
// end of the session counts as `reallyLogOut` (the user already confirmed).
enum class Reason { quitAll, restart, logOut, reallyLogOut, shutDown, other };

// True for quit-all, restart, log-out without further confirmation and
// shut-down; false for no reason and every other one.
bool isSystemQuitEvent(std::optional<Reason> reason);

bool shouldTerminate(bool explicitQuitRequested, std::optional<Reason> reason);

}
