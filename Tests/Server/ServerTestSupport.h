#pragma once

#include "Support/FreePort.h"
#include "Support/LogCapture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// Small helpers shared by the supervision tests.

// Writes <basePath>/settings.json with the server's host and port.
void writeServerSettings(const QString& basePath, int port, const QString& host = QStringLiteral("127.0.0.1"));

// Whether the process with this id still exists and is not a zombie.
bool processAlive(qint64 pid);

// Sends `request` over a Unix socket (closing the writing end when asked) and
// returns everything the server wrote until it closed. Runs off the main
// thread while the main loop spins, so the handler can run.
QByteArray exchange(const QString& socketPath, const QByteArray& request, bool closeWrite = false,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));

// The process named "vorn-reaper" that holds a pidfd of `server`; 0 when none does.
qint64 reaperOf(qint64 server);
