#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

// Asks the desktop's file chooser portal on `bus` for one existing file or
// folder, without waiting for it: `chosen` later gets the picked path;
// `unavailable` is called instead when no portal answers the request, so the
// caller can open a dialog of its own. Cancelling calls neither. The request
// lives as a child of `parent` and goes with it.
class PortalFileChooser : public QObject {
    Q_OBJECT

public:
    struct Request {
        bool folder = false;
        QString acceptLabel;
        QString title;
        std::function<void(const QString&)> chosen;
        std::function<void()> unavailable;
    };

    static void open(const QDBusConnection& bus, QWidget* parent, Request request);

private slots:
    void response(uint code, const QVariantMap& results);

private:
    PortalFileChooser(const QDBusConnection& bus, QWidget* parent, Request request);
    void ask(QWidget* parent);
    void listenAt(const QString& path);

    QDBusConnection bus;
    Request request;
    QString token;
    QString listening;
};
