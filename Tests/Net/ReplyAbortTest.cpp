// A reply that is let go of in the moment between its error and its finished
// signal (a cancel, a deadline or a newer load landing just then) must not be
// aborted a second time: Qt refuses the second error with a warning. The
// refused connection and the closed one give that moment on a real socket.
#include "AskAI/ModelAPISession.h"
#include "Net/ReplyAbort.h"

#include "Support/FreePort.h"
#include "Support/RunTask.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

QStringList* g_warnings = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (g_warnings && type != QtDebugMsg)
        g_warnings->append(message);
}

struct LetGo {
    const char* name;
    // Run inside the reply's error signal; may take the reply over.
    std::function<void(QNetworkReply*)> inTheErrorWindow;
};

void PrintTo(const LetGo& row, std::ostream* out)
{
    *out << row.name;
}

const LetGo kLetGo[] = {
    {"aborted", [](QNetworkReply* reply) { abortReply(*reply); }},
    {"ask_ai_reply_let_go", [](QNetworkReply* reply) { ModelAPISession::Reply owned(reply); }},
};

// A loopback server that takes each connection and closes it unanswered.
class ClosingServer : public QTcpServer {
public:
    ClosingServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->close();
                socket->deleteLater();
            }
        });
    }
};

class ReplyLetGoInItsErrorWindow : public ::testing::TestWithParam<LetGo> {
protected:
    void expectOneQuietEnd(const QUrl& url, QNetworkReply::NetworkError expected)
    {
        QStringList warnings;
        g_warnings = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        QNetworkAccessManager session;
        QPointer<QNetworkReply> reply = session.get(QNetworkRequest(url));
        int errors = 0;
        int finishes = 0;
        QNetworkReply::NetworkError seen = QNetworkReply::NoError;
        QObject::connect(reply, &QNetworkReply::errorOccurred, reply, [&](QNetworkReply::NetworkError error) {
            ++errors;
            seen = error;
            GetParam().inTheErrorWindow(reply);
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [&] { ++finishes; });
        const bool ended = waitUntil([&] { return reply.isNull() || reply->isFinished(); });
        QCoreApplication::processEvents();
        qInstallMessageHandler(previous);
        g_warnings = nullptr;

        ASSERT_TRUE(ended);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(errors, 1);
        EXPECT_LE(finishes, 1);
        if (reply) {
            EXPECT_EQ(reply->error(), expected);
        }
        EXPECT_TRUE(warnings.filter(QStringLiteral("only be called once")).isEmpty()) << warnings.join(u'\n').toStdString();
    }
};

}

TEST_P(ReplyLetGoInItsErrorWindow, EndsOnceWithItsFirstErrorAndNoWarning)
{
    {
        SCOPED_TRACE("refused");
        expectOneQuietEnd(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(freeLoopbackPort())),
                          QNetworkReply::ConnectionRefusedError);
    }
    {
        SCOPED_TRACE("closed unanswered");
        ClosingServer server;
        expectOneQuietEnd(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(server.serverPort())),
                          QNetworkReply::RemoteHostClosedError);
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, ReplyLetGoInItsErrorWindow, ::testing::ValuesIn(kLetGo),
                         [](const auto& info) { return std::string(info.param.name); });
