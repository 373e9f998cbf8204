#include "Menubar/SystemStatsRows.h"

#include "Shared/Localized.h"
#include "Theme/FormatBytes.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString kUnknown = QStringLiteral("\u2014");

MenuEntry row(const char* id, const QString& label, const QString& value)
{
    return MenuEntry::info(QLatin1String(id), label + QStringLiteral(":  ") + value);
}

// A /proc/meminfo entry in bytes.
std::optional<qint64> memInfo(const QString& text, const char* key)
{
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong() * 1024;
}

// "3d 4h", "5h 12m" or "7m": the two largest units.
QString uptimeText(double seconds)
{
    const qint64 minutes = qint64(seconds) / 60;
    const qint64 days = minutes / (24 * 60), hours = minutes / 60 % 24, rest = minutes % 60;
    if (days > 0)
        return QStringLiteral("%1d %2h").arg(days).arg(hours);
    if (hours > 0)
        return QStringLiteral("%1h %2m").arg(hours).arg(rest);
    return QStringLiteral("%1m").arg(rest);
}

} // namespace

SystemStatsRows::SystemStatsRows(QString procRoot)
    : m_procRoot(std::move(procRoot))
{
}

QString SystemStatsRows::read(const char* name) const
{
    QFile file(m_procRoot + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

std::optional<SystemStatsRows::CpuTimes> SystemStatsRows::readCpu() const
{
    const QString first = read("stat").section(QLatin1Char('\n'), 0, 0);
    const QStringList fields = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 5 || fields[0] != QLatin1String("cpu"))
        return std::nullopt;
    CpuTimes times;
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        const quint64 value = fields[i].toULongLong();
        times.total += value;
        if (i != 4 && i != 5)  // idle and iowait are not busy time
            times.busy += value;
    }
    return times;
}

QList<MenuEntry> SystemStatsRows::sample()
{
    QString cpu = kUnknown;
    const std::optional<CpuTimes> now = readCpu();
    if (now && m_previous && now->total > m_previous->total) {
        const double share = double(now->busy - m_previous->busy) / double(now->total - m_previous->total);
        cpu = QStringLiteral("%1%").arg(std::lround(std::clamp(share, 0.0, 1.0) * 100));
    }
    m_previous = now;

    QString memory = kUnknown;
    const QString meminfo = read("meminfo");
    const auto total = memInfo(meminfo, "MemTotal");
    const auto available = memInfo(meminfo, "MemAvailable");
    if (total && available)
        memory = localized("menubar.system.memory_value", "%1 of %2").arg(formatBytes(*total - *available),
                                                                          formatBytes(*total));

    const QStringList loads = read("loadavg").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString load = loads.size() >= 3 ? loads.mid(0, 3).join(QLatin1Char(' ')) : kUnknown;
    bool uptimeOk = false;
    const double uptime = read("uptime").section(QLatin1Char(' '), 0, 0).toDouble(&uptimeOk);

    return {
        row("system.cpu", localized("menubar.system.cpu", "Processor"), cpu),
        row("system.memory", localized("menubar.system.memory", "Memory"), memory),
        row("system.load", localized("menubar.system.load", "Load"), load),
        row("system.uptime", localized("menubar.system.uptime", "Uptime"), uptimeOk ? uptimeText(uptime) : kUnknown),
    };
}
