#pragma once

#include <QtGlobal>

#include <optional>

// Who holds the server's port: the listener's process id when one was found,
// whether a Vorn server answers there, and whether the listening socket is
// another user's (that listener is never sent the key).
struct PortConflict {
    std::optional<qint32> pid;
    bool isVORN = false;
    bool heldByOtherUser = false;

    bool operator==(const PortConflict&) const = default;
};
