#pragma once

#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <stdexcept>

// The development server with an API key and a client that logs in with it.
// `workSpeed` scales the server's simulated long work: a large factor finishes
// downloads and runs in a fraction of a second, a tiny one keeps them running.
class AdminServer {
public:
    static constexpr double fast = 40;
    static constexpr double slow = 0.002;

    explicit AdminServer(double workSpeed);

    DevServer server;
    VORNClient client;

    QString modelDir() const;
    // A model folder with a config.json and a weights file of `weightBytes`.
    QString addModel(const QString& name, const QJsonObject& config, qint64 weightBytes = 4096) const;
};

// Fetches with `fetch` until `done` holds for the reply, which it returns;
// throws when that takes longer than the (scaled) limit.
template<class Fetch, class Done>
auto pollUntil(Fetch fetch, Done done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        auto reply = runTask(fetch());
        if (done(reply))
            return reply;
        if (timer.elapsed() > scaledTimeout(limit).count())
            throw std::runtime_error("the server never reached the awaited state");
        waitUntil([] { return false; }, std::chrono::milliseconds(40));
    }
}
