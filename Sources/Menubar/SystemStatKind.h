/*
 * Ties each system figure to a fixed text name and back; systemStatKind() searches
 * allSystemStatKinds() through rawValue(), so a new figure has to be added to both to be found.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

// The system figures the tray can show, in their display order.
enum class SystemStatKind { cpu, gpu, memory };

inline const QList<SystemStatKind>& allSystemStatKinds()
{
    static const QList<SystemStatKind> kinds = {SystemStatKind::cpu, SystemStatKind::gpu, SystemStatKind::memory};
    return kinds;
}

inline QString rawValue(SystemStatKind kind)
{
    switch (kind) {
    case SystemStatKind::cpu: return QStringLiteral("cpu");
    case SystemStatKind::gpu: return QStringLiteral("gpu");
    case SystemStatKind::memory: return QStringLiteral("memory");
    }
    return {};
}

inline std::optional<SystemStatKind> systemStatKind(const QString& raw)
{
    for (SystemStatKind kind : allSystemStatKinds())
        if (rawValue(kind) == raw)
            return kind;
    // Unknown text, the empty string included, gives no kind; the match is case-sensitive.
    return std::nullopt;
}
