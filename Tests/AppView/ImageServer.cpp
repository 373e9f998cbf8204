/*
 * Serves images to tests over HTTP on the local machine. The constructor listens on a free port
 * and hands each incoming socket to answer(), which looks the path up among the PNG bytes that
 * add() encoded beforehand, replies and disconnects. An image must be added before it is
 * requested, or the reply is 404; adding the same name again replaces the earlier one.
 */
#include "ImageServer.h"

#include "Support/FreePort.h"

#include <QBuffer>
#include <QTcpSocket>

ImageServer::ImageServer()
{
    listen(QHostAddress::LocalHost, quint16(freeLoopbackPort()));
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void ImageServer::add(const QString& name, const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    images.insert(name, png);
}

QUrl ImageServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path));
}

void ImageServer::answer(QTcpSocket* socket)
{
    const QByteArray request = socket->readAll();
    const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
    QString name = words.size() > 1 ? QString::fromLatin1(words[1]).mid(1) : QString();
    // A path of "/cover.png" becomes "cover"; one without the suffix is looked up as it stands,
    // since chop(0) removes nothing.
    name.chop(name.endsWith(QLatin1String(".png")) ? 4 : 0);
    const auto found = images.constFind(name);
    if (found == images.constEnd()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(found->size()) + "\r\n\r\n" + *found);
    }
    socket->disconnectFromHost();
}
