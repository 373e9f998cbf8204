#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <optional>

// A small HTTP server of its own process on a loopback port that records every
// request it receives (method, path, lower-case headers, body) and answers
// "/api/status" with 200 and "{}", everything else with 401: what another
// program that took the server's port sees of Vorn. Run as `user` (through
// setpriv, so only as root) its socket belongs to that user.
//
//   RecordingListener listener(port, QStringLiteral("nobody"));
//   ASSERT_TRUE(listener.isListening());
//   listener.requests();  // what came so far
class RecordingListener {
public:
    explicit RecordingListener(int port, std::optional<QString> user = std::nullopt);
    ~RecordingListener();
    RecordingListener(const RecordingListener&) = delete;
    RecordingListener& operator=(const RecordingListener&) = delete;

    // True once the port accepts connections (waits up to 10 s).
    bool isListening() const { return m_listening; }
    qint64 pid() const { return m_process.processId(); }
    QList<QJsonObject> requests();
    // Every request that holds `secret` anywhere: its path, a header or the body.
    QList<QJsonObject> requestsHolding(const QString& secret);
    // Whether the user can run a listener as another user here (root only).
    static bool canRunAsAnotherUser();

private:
    QProcess m_process;
    QByteArray m_output;
    QList<QJsonObject> m_requests;
    bool m_listening = false;
};
