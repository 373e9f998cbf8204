#pragma once

#include "Menubar/MenuEntry.h"

#include <QList>
#include <QString>

#include <optional>

// The System Stats submenu's text rows from the kernel's counters: processor
// use since the previous reading, memory in use of the total, load average
// and uptime. `procRoot` is "/proc" except in tests.
class SystemStatsRows {
public:
    explicit SystemStatsRows(QString procRoot = QStringLiteral("/proc"));

    QList<MenuEntry> sample();

private:
    struct CpuTimes {
        quint64 busy = 0;
        quint64 total = 0;
    };
    std::optional<CpuTimes> readCpu() const;
    QString read(const char* name) const;

    QString m_procRoot;
    std::optional<CpuTimes> m_previous;
};
