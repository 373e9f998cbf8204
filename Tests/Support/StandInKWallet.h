#pragma once

#include "Support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

// A KDE wallet service (kwalletd5) of our own on a private session bus, which
// this test process then uses as its session bus: one network wallet
// ("kdewallet") that opens without a prompt (or waits, as behind one) and keeps password entries by
// wallet, folder and key. It records the application id each call names.
// It answers on a thread of its own: the keychain library asks whether the
// service is there with a blocking call from the test's thread.
// Set it up before the process's first use of the session bus.
class StandInKWallet : public QDBusVirtualObject {
public:
    StandInKWallet();
    ~StandInKWallet() override;

    bool ready() const { return m_ready; }
    // Whether open() refuses, as when the user cancels the wallet's prompt.
    void setRefuseOpen(bool refuse) { m_refuseOpen = refuse; }
    // Whether open() waits unanswered, as while the wallet's prompt is on
    // screen and nobody answers it.
    void setOpenWaits(bool waits) { m_openWaits = waits; }
    // Opens asked for so far, answered or not.
    int openRequests() const { return m_openRequests; }
    // The application id of every call that names one, in order.
    QStringList applicationIds() const;
    // The password kept under wallet/folder/key, or a null string.
    QString entry(const QString& folder, const QString& key) const;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    QDBusMessage answer(const QDBusMessage& message);

    PrivateSessionBus m_sessionBus;
    std::unique_ptr<QDBusConnection> m_bus;
    QThread m_thread;
    bool m_ready = false;
    std::atomic<bool> m_refuseOpen{false};
    std::atomic<bool> m_openWaits{false};
    std::atomic<int> m_openRequests{0};
    mutable QMutex m_lock;
    QStringList m_applicationIds;
    QMap<QString, QString> m_entries; // "wallet/folder/key" → password
};
