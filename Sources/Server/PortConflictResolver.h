#pragma once

#include "Server/HealthProbeResult.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class LocalHttpClient;

// The supervisor's view of the address the server is to listen on: is the port
// taken, by which process, does a Vorn server answer there, and how does one
// /health probe fare. Keeps no state; every failure folds into a negative answer.
struct PortConflictResolver {
    QString host;
    int port = 0;
    double healthTimeout = 5.0;  // seconds
    // The owner lookup tool; found on the search path when empty.
    QString lsofPath;

    QString healthURLText() const;
    QUrl healthURL() const { return QUrl(healthURLText()); }

    // Blocks for at most about 1 s; only IPv4 literals are probed.
    bool isPortInUseSync() const;
    // Blocks for at most about 2 s from the tool's launch; a tool that runs
    // longer is terminated.
    std::optional<qint32> findOwnerPIDSync() const;
    // Blocks for at most healthTimeout + 1 s and runs no event loop meanwhile.
    bool isVORNOnPortSync() const;
    // Never fails; ends within healthTimeout once the client's earlier requests are done. The
    // caller keeps the client, and with it the connection, from one probe to the next.
    QCoro::Task<HealthProbeResult> probeHealth(LocalHttpClient& client) const;
};
