#pragma once

#include <QImage>
#include <QTcpServer>
#include <QUrl>

// A loopback HTTP server for image loading: "/<name>.png" answers with the image
// registered under that name, anything else with 404.
class ImageServer : public QTcpServer {
public:
    ImageServer();

    void add(const QString& name, const QImage& image);
    QUrl url(const QString& path) const;

private:
    void answer(QTcpSocket* socket);

    QHash<QString, QByteArray> images;
};
