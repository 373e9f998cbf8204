#pragma once

#include "ClientHarness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <stdexcept>

// Helpers for tests of the server's simulated long work (downloads,
// quantization, uploads, benchmarks, tuning).

// Server options whose work runs `speed` times faster than real time: a large
// factor finishes in a fraction of a second, a tiny one keeps work running.
inline DevServer::Options workSpeed(double speed)
{
    DevServer::Options options;
    options.env.insert(QStringLiteral("VORN_DEV_WORK_SPEED"), QString::number(speed));
    return options;
}

inline constexpr double kFastWork = 40;
inline constexpr double kSlowWork = 0.002;

// A model folder with a config.json and a weights file of `weightBytes`.
inline QString addModelWithWeights(const ClientHarness& harness, const QString& name, const QJsonObject& config,
                                   qint64 weightBytes = 4096)
{
    const QString folder = harness.addModel(name, QJsonDocument(config).toJson());
    QFile weights(folder + QStringLiteral("/model.safetensors"));
    if (!weights.open(QIODevice::WriteOnly) || !weights.resize(weightBytes))
        throw std::runtime_error("cannot write the weights of " + name.toStdString());
    return folder;
}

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
