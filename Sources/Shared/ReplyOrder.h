#pragma once

#include <QtGlobal>

// Replies to one kind of request can land out of order: a poll still in
// flight when an action refreshes comes back after the action's refresh. A
// reply to a request sent before the one already shown is older news and is
// dropped, so what the action changed does not come back until the next poll.
class ReplyOrder {
public:
    quint64 ask() { return ++m_asked; }
    bool isCurrent(quint64 ticket) const { return ticket >= m_shown; }
    // True, and remembered, when the reply to `ticket` may be shown.
    bool accept(quint64 ticket)
    {
        if (!isCurrent(ticket))
            return false;
        m_shown = ticket;
        return true;
    }

    // What an action's answer just said outdates every reply still on its way
    // (a Stop that worked, a clear): none of them is shown.
    void supersede() { m_shown = ++m_asked; }

private:
    quint64 m_asked = 0;
    quint64 m_shown = 0;
};
