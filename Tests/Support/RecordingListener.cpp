/*
 * Runs a Python HTTP server as a child process and turns its standard output back into request
 * objects. The child prints one JSON line before it answers each request; requests() gathers those
 * bytes, cuts them at line ends and adds to the list kept so far. For another user the same
 * command is run through setpriv.
 */
#include "Support/RecordingListener.h"

#include "Support/EndsWithTest.h"
#include "Support/RunTask.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpSocket>

#include <pwd.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// One JSON line per request on standard output, flushed at once.
const char* const kScript = R"PY(
import http.server, json, sys

class Recorder(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        headers = {name.lower(): value for name, value in self.headers.items()}
        print(json.dumps({"method": self.command, "path": self.path, "headers": headers, "body": body}), flush=True)
        status, reply = (200, b"{}") if self.path.startswith("/api/status") else (401, b'{"detail": "Unauthorized"}')
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = answer

    def log_message(self, *arguments):
        pass

http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Recorder).serve_forever()
)PY";

// Only connects and sends nothing, so these probes leave no entry among the recorded requests.
bool accepts(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return probe.waitForConnected(200);
}

}

RecordingListener::RecordingListener(int port, std::optional<QString> user)
{
    // The system's interpreter: one under the test user's home may be closed to another user.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    QStringList command{python.isEmpty() ? QStringLiteral("python3") : python, QStringLiteral("-c"),
                        QString::fromUtf8(kScript), QString::number(port)};
    const passwd* account = user ? ::getpwnam(user->toLocal8Bit().constData()) : nullptr;
    // An unknown user starts nothing, and isListening() stays false.
    if (user && !account)
        return;
    // setpriv takes its own options up to "--"; the interpreter and its arguments follow.
    if (account)
        command = QStringList{QStringLiteral("--reuid=%1").arg(account->pw_uid),
                              QStringLiteral("--regid=%1").arg(account->pw_gid), QStringLiteral("--clear-groups"),
                              QStringLiteral("--pdeathsig=TERM"), QStringLiteral("--")}
                  + command;
    // Without a user the interpreter is taken off the list and becomes the program; with one it
    // stays, as what setpriv runs.
    const QString program = user ? QStringLiteral("setpriv") : command.takeFirst();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTest(m_process);
    m_process.start(program, command);
    m_listening = m_process.waitForStarted() && waitUntil([&] { return accepts(port); }, 10s);
}

RecordingListener::~RecordingListener()
{
    // Waiting reaps the child before the QProcess is destroyed.
    m_process.kill();
    m_process.waitForFinished();
}

QList<QJsonObject> RecordingListener::requests()
{
    m_output += m_process.readAllStandardOutput();
    qsizetype end = 0;
    // A read can end in the middle of a line; that rest stays in m_output until a later call
    // brings its newline.
    while ((end = m_output.indexOf('\n')) >= 0) {
        m_requests.append(QJsonDocument::fromJson(m_output.left(end)).object());
        m_output.remove(0, end + 1);
    }
    return m_requests;
}

QList<QJsonObject> RecordingListener::requestsHolding(const QString& secret)
{
    QList<QJsonObject> holding;
    // Matching the compact JSON covers path, headers and body in one search; quotes and
    // backslashes appear there in escaped form.
    for (const QJsonObject& request : requests())
        if (QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)).contains(secret))
            holding.append(request);
    return holding;
}

bool RecordingListener::canRunAsAnotherUser()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}
