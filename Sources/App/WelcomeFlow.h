#pragma once

#include <QObject>

// The first-run window while it is open. It signals willClose once, when its
// window is going away, whether or not a server was set up.
class WelcomeFlow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void show() = 0;
    // Shows it again and gives it the keyboard, as a later start asks.
    virtual void bringForward() { show(); }

signals:
    void willClose();
};
