#pragma once

#include <QString>

// Who a tray item is to the host: its stable id (the name a host remembers
// the item's place and settings by), its title for people and screen readers,
// and whether a click on it opens its menu.
struct TrayItemIdentity {
    QString id;
    QString title;
    bool itemIsMenu = false;
};
