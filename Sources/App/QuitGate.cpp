/*
 * Answers whether a quit request ends the process: an explicit request is enough by itself,
 * otherwise the system's reason decides.
 */
#include "App/QuitGate.h"

namespace QuitGate {

bool isSystemQuitEvent(std::optional<Reason> reason)
{
    if (!reason)
        return false;
    switch (*reason) {
    case Reason::quitAll:
    case Reason::restart:
    case Reason::reallyLogOut:
    case Reason::shutDown:
        return true;
    // A plain log-out can still be cancelled, so it does not count.
    case Reason::logOut:
    case Reason::other:
        return false;
    }
    return false;
}

bool shouldTerminate(bool explicitQuitRequested, std::optional<Reason> reason)
{
    return explicitQuitRequested || isSystemQuitEvent(reason);
}

}
