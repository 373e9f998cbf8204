#pragma once

#include "Shared/ActivationToken.h"

#include <chrono>

// The token for the next window of ours that comes forward: the one a later
// start handed over with its arguments, or the one the tray host gave just
// before the click whose action opens a window. A token is used once, and
// one older than `lifetime` is dropped (compositors let them expire too), so
// a window that comes forward much later never takes a stale one.
class PendingActivation {
public:
    static constexpr std::chrono::seconds lifetime {30};

    // Replaces any token not yet taken.
    static void offer(const ActivationToken& token);
    // The offered token, if still fresh; empty otherwise. Clears it.
    static ActivationToken take();
};
