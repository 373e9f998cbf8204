#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// Two servers of our own on loopback: the first answers every request with a
// redirect to the same path on the second (another origin: "localhost" and
// another port), which records the head of every request that reaches it.
class RedirectingServer {
public:
    RedirectingServer()
    {
        first.listen(QHostAddress::LocalHost);
        second.listen(QHostAddress::LocalHost);
        serve(first, [this](QTcpSocket* socket, const QByteArray& head) {
            const QByteArray path = head.split(' ').value(1);
            socket->write("HTTP/1.1 302 Found\r\nLocation: http://localhost:" + QByteArray::number(second.serverPort())
                          + path + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        serve(second, [this](QTcpSocket* socket, const QByteArray& head) {
            reached.append(head);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                          "Connection: close\r\n\r\n{\"data\":[]}");
        });
    }

    quint16 port() const { return first.serverPort(); }
    quint16 targetPort() const { return second.serverPort(); }
    // The heads of the requests that reached the second server.
    QList<QByteArray> reached;

private:
    template<class Answer>
    static void serve(QTcpServer& server, Answer answer)
    {
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, answer] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto head = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, answer] {
                    *head += socket->readAll();
                    if (!head->contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    answer(socket, head->left(head->indexOf("\r\n\r\n")));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QTcpServer first;
    QTcpServer second;
};
