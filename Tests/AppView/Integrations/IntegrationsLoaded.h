#pragma once

// The Integrations view model loaded from a development server, for the
// tests of its settings groups.
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Net/VORNClient.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace IntegrationsTesting {

inline const QString kSettings = QStringLiteral("/admin/api/global-settings");

// A development server with two models (one of them able to read PDFs), and
// the view model loaded from it.
struct Loaded {
    explicit Loaded(QJsonObject settings = {})
        : server({.settings = std::move(settings)})
    {
        TestFiles::writeText(server.basePath() + "/models/alpha/config.json", R"({"model_type": "llama"})");
        TestFiles::writeText(server.basePath() + "/models/beta-ocr/config.json", R"({"model_type": "DeepSeek_OCR"})");
        runTask(vm.load(client));
        server.clearRequests();
    }
    // The bodies of the settings updates since the load.
    QList<QJsonObject> posts()
    {
        QList<QJsonObject> bodies;
        for (const QJsonObject& r : server.requestsTo("POST", kSettings))
            bodies << QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        return bodies;
    }
    QJsonObject stored(const char* section)
    {
        return TestFiles::readJsonObject(server.settingsPath()).value(QLatin1String(section)).toObject();
    }
    void failUpdates(int status = 500)
    {
        server.setFaults({{"POST " + kSettings, QJsonObject {{"status", status}}}});
    }

    DevServer server;
    VORNClient client {QStringLiteral("127.0.0.1"), server.port()};
    IntegrationsScreenVM vm;
};

}
