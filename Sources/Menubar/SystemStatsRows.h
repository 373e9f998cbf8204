#pragma once

#include "Menubar/MenuEntry.h"
#include "Menubar/SystemStatsSnapshot.h"

#include <QList>

// The System Stats submenu as text rows (tray hosts take no widgets in a
// menu): the values of the CPU, GPU and Memory cards for one snapshot, and an
// entry that opens the cards themselves.
class SystemStatsRows {
public:
    static constexpr const char* openCardsID = "system.openCards";

    // Before the first reading (hosts may read the rows without opening the
    // submenu, which is what starts sampling) every figure shows "—".
    static QList<MenuEntry> rows(const SystemStatsSnapshot& snapshot);

private:
    static QList<MenuEntry> sampledRows(const SystemStatsSnapshot& snapshot);
};
