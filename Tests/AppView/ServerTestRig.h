/*
 * Gives a test a complete server setup in a temporary home: a supervisor for a real server
 * process, the AppServices bound to it, and readers for what the server wrote and received.
 * Construction only prepares the folder and the environment; a test calls startAndWait() when it
 * needs a live server. The settings and the request record are read from disk on each call, so
 * they show the state at that moment. The destructor stops a server that is still up.
 */
#pragma once

#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include "AppView/AppServices.h"
#include "Server/PythonRuntime.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QJsonObject lives. Failed comparisons then print compact JSON.
inline void PrintTo(const QJsonObject& object, std::ostream* out)
{
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The real supervisor running the development server from a fresh base path,
// bound to an AppServices, with the server's request record switched on.
struct ServerTestRig {
    using Kind = ServerProcess::State::Kind;

    explicit ServerTestRig(const QMap<QByteArray, QByteArray>& env = {})
        : base(home.file(QStringLiteral("base")))
        , port(freeLoopbackPort())
        , server(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), QStringLiteral("127.0.0.1"), port, base)
        , services(configFor(base, port), &server)
    {
        // The environment is set up before any start, because a child process receives it when it
        // is launched. The caller's entries come last and so can override the ones set here.
        home.setEnv("VORN_BASE_PATH", std::nullopt);
        home.setEnv("VORN_DEV_CONTROL", "1");
        home.setEnv("VORN_DEV_REQUEST_FILE", home.file(QStringLiteral("requests.jsonl")).toUtf8());
        for (auto it = env.begin(); it != env.end(); ++it)
            home.setEnv(it.key().constData(), it.value());
        TestFiles::writeText(base + QStringLiteral("/models/m1/config.json"), "{}");
    }
    // Runs before the members are destroyed, so the supervisor and the temporary home still exist
    // while the process shuts down.
    ~ServerTestRig()
    {
        if (server.state().kind != Kind::stopped)
            runTask(server.stop());
    }

    static AppConfig configFor(const QString& base, int port)
    {
        AppConfig config;
        config.basePath = base;
        config.port = port;
        config.modelDir = base + QStringLiteral("/models");
        config.modelDirs = {config.modelDir};
        return config;
    }
    void startAndWait()
    {
        runTask(services.lifecycle().start());
        waitRunning();
    }
    void waitRunning()
    {
        // A failed ASSERT leaves only this function. The calling test carries on, so later checks
        // may fail as well.
        ASSERT_TRUE(waitUntil([&] { return server.state().kind == Kind::running; }, std::chrono::seconds(30)))
            << server.state().name().toStdString();
    }
    // Without an argument this reads the base the rig was built with. After a move the test has to
    // pass the new folder.
    QJsonObject settings(const QString& folder = {}) const
    {
        return TestFiles::readJsonObject((folder.isEmpty() ? base : folder) + QStringLiteral("/settings.json"));
    }
    static QJsonValue at(const QJsonObject& root, const char* section, const char* key)
    {
        return root.value(QLatin1String(section)).toObject().value(QLatin1String(key));
    }
    // The bodies of the global-settings updates the server received, oldest
    // first, across restarts.
    QList<QJsonObject> settingsPosts()
    {
        QList<QJsonObject> posts;
        // The record holds one JSON object per line. The empty piece after the last newline parses
        // to an empty object, which the method check drops. The body is itself JSON kept as a
        // string, so it is parsed a second time.
        for (const QByteArray& line : TestFiles::readText(home.file(QStringLiteral("requests.jsonl"))).split('\n')) {
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            if (r.value("method") == "POST" && r.value("path") == "/admin/api/global-settings")
                posts << QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        }
        return posts;
    }
    void forgetRequests() { QFile::remove(home.file(QStringLiteral("requests.jsonl"))); }

    // The order of these members matters, since they are built from top to bottom: base needs
    // home, server needs port and base, and services takes a pointer to server. Destruction runs
    // the other way, so services goes before the server it points to.
    TempHome home;
    QString base;
    int port;
    ServerProcess server;
    AppServices services;
};
