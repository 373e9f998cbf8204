#pragma once

#include <QtGlobal>

#include <optional>

// Who holds the server's port: the listener's process id when one was found,
// and whether a Vorn server answers there.
struct PortConflict {
    std::optional<qint32> pid;
    bool isVORN = false;

    bool operator==(const PortConflict&) const = default;
};
