/*
 * Holds the server section, the one part GlobalSettingsDTO cannot do without.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct GlobalSettingsServerSettings {
    QString host;
    qint64 port = 0;
    QString logLevel;
    /* A required list: no aliases means an empty list, whereas the three fields below may be
       missing altogether. */
    QStringList serverAliases;
    std::optional<QString> sseKeepaliveMode;
    std::optional<bool> autoStartOnLaunch;
    std::optional<QString> maxAudioUploadSize;

    VORN_RECORD(GlobalSettingsServerSettings, host, port, logLevel, serverAliases, sseKeepaliveMode,
                autoStartOnLaunch, maxAudioUploadSize)
};
