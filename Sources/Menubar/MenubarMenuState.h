#pragma once

#include "Menubar/MenuEntry.h"
#include "Server/ServerProcess.h"

#include <QString>

#include <optional>

// What the server's state makes of the menu's top: the header line and its
// colour, which of Start, Stop and Force Restart show and work, and whether
// the entries that need a running server work. No server counts as stopped,
// with Start disabled when bootstrapping failed.
struct MenubarMenuState {
    struct Item {
        bool visible = false;
        bool enabled = false;
        bool operator==(const Item&) const = default;
    };

    QString headerText;
    MenuEntry::Tint headerTint = MenuEntry::Tint::secondary;
    Item start;
    Item stop;
    Item forceRestart;
    bool needsRunningServerEnabled = false;  // Models, Open Web Dashboard, Chat
    bool iconFilled = false;

    // `state` is absent without a server; `port` is the server's, else the configuration's.
    // A bootstrap error shows while the server is stopped.
    static MenubarMenuState of(const std::optional<ServerProcess::State>& state,
                               const std::optional<QString>& bootstrapError, qint64 port);
    bool operator==(const MenubarMenuState&) const = default;
};
