#pragma once

#include <QString>

// The update controller's check state as the tray's update entry reads it.
struct MenubarUpdateState {
    enum class Kind { idle, checking, downloading, available, ready };
    Kind kind = Kind::idle;
    double percent = 0;          // downloading
    QString version;             // available, ready
    bool hasDiskImage = false;   // available, ready: the update can be installed

    bool operator==(const MenubarUpdateState&) const = default;
};
