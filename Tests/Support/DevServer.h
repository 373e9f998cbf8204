#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <optional>

// The development server (devserver/) as a real child process, for tests.
//
//   DevServer server({.apiKey = "secret"});          // started and answering /health
//   nam.get(QNetworkRequest(server.url("/api/status")));
//   server.setFaults({{"/admin/api/models", QJsonObject{{"status", 500}}}});
//   QJsonArray seen = server.requests();             // what the server received
//
// It runs `python3 -m vorn.cli serve --base-path <temp>/base --port <free port>`
// (or the script form) with PYTHONPATH at VORN_DEVSERVER_DIR, on loopback, with a
// fresh base path that lives as long as the fixture (or one the test gives). The constructor returns once
// the server is ready and throws std::runtime_error (with the server's output)
// when it does not come up in time. The destructor stops it: SIGTERM, then SIGKILL.
// Fault variables (VORN_DEV_*) are listed in devserver/README.md.
class DevServer {
public:
    enum class Form { Module, Script };      // `-m vorn.cli serve ...` or `vorn_dev_server.py --host --port`
    enum class Ready { Health, Listening };  // wait for /health 200, or only for the port to accept

    struct Options {
        std::optional<QString> apiKey {};    // written as auth.api_key into settings.json first
        QJsonObject settings {};             // written (with the key) as settings.json first when not empty
        QString basePath {};                 // use this folder instead of a fresh temporary one
        QMap<QString, QString> env {};       // extra environment of the child, e.g. fault variables
        Ready ready = Ready::Health;
        Form form = Form::Module;
        bool control = true;                 // VORN_DEV_CONTROL=1: the /__dev/ paths answer
    };

    struct Exit {
        bool normal = false;                 // false: ended by a signal
        int code = -1;                       // the exit status of a normal exit
    };

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString basePath() const;
    QString settingsPath() const;
    QUrl baseUrl() const;
    QUrl url(const QString& pathAndQuery) const;
    QString output();                        // the child's stdout and stderr so far
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // Test-only control paths (need Options::control).
    QJsonArray requests();                   // every request received: method, path, query, headers, body
    QList<QJsonObject> requestsTo(const QString& method, const QString& path);  // those with this method and path
    void clearRequests();
    int replying();                          // requests received whose reply has not gone out in full
    // Waits until every reply has gone out (a slow one included), then runs
    // the event loop a little longer so the client takes the last of them.
    bool waitUntilAnswered();
    void setFaults(const QJsonObject& faults);  // replaces the path faults; {} clears them
    void forgetSessions();                   // every login cookie stops working
    void setActivity(const QJsonObject& activity);  // live activity, see devserver/README.md
    // POSTs `body` to any other control path (see devserver/README.md) and returns its answer.
    QJsonObject command(const QString& path, const QJsonObject& body = {});
    // Writes repeated warnings, memory-guard errors and tracebacks to the server log.
    void writeLogBurst(int warnings, int errors, int tracebacks);

    // Ending the child.
    void sendSignal(int signal);
    Exit waitForExit(std::chrono::milliseconds limit);  // throws when it still runs after the limit
    // SIGTERM, the (scaled) grace period, then SIGKILL; safe to call twice.
    Exit stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    void writeSettings() const;
    bool launch();                           // false: the port was taken, try another
    bool probe();
    QJsonObject control(const QByteArray& method, const QString& path, const QJsonObject& body = {});
    [[noreturn]] void fail(const QString& what);
    Exit exitOf() const;

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    QNetworkAccessManager m_nam;
    QString m_output;
    int m_port = 0;
};
