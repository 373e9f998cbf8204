#pragma once

#include "Support/PrivateSessionBus.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// A freedesktop Secret Service of our own on a private session bus, which
// this test process then uses as its session bus: it opens plain sessions
// and answers the store of a new item as a test asks. A store it accepts is
// kept; one it refuses gets an access-denied error, as a keyring whose user
// said no; one it never answers opens a prompt that never completes, as an
// unlock prompt nobody answers or one that cannot show; one it answers late
// opens a prompt that completes, keeping the item, when the test says so. A
// read finds nothing, or (a locked keyring) finds an item whose unlock
// prompt never completes.
// Set it up before the process's first use of the session bus: the secret
// library and Qt keep their first connection.
class StandInSecretService : public QDBusVirtualObject {
public:
    enum class Store { accept, refuse, neverAnswer, answerLate };
    enum class Read { findNothing, neverAnswer };

    StandInSecretService();
    ~StandInSecretService() override;

    bool ready() const { return m_ready; }
    void setStore(Store store) { m_store = store; }
    void setRead(Read read) { m_read = read; }
    // Completes the prompt of every store held by answerLate, keeping its item.
    void answerLateStores();
    // Unlocks asked for so far (reads of a locked keyring).
    int unlockRequests() const { return m_unlockRequests; }
    // The secrets of the items stored so far, in order.
    QList<QByteArray> storedSecrets() const;
    // Stores asked for so far, whatever their answer.
    int storeRequests() const { return m_storeRequests; }
    // The service attribute ("server") of every search for items so far, in
    // order: which of the application's secrets it asked the store for.
    QStringList searchedServices() const;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    void createItem(const QDBusMessage& message, const QDBusConnection& connection);
    void searchItems(const QDBusMessage& message, const QDBusConnection& connection);
    QDBusMessage unlock(const QDBusMessage& message);

    PrivateSessionBus m_sessionBus;
    std::unique_ptr<QDBusConnection> m_bus;
    bool m_ready = false;
    std::atomic<Store> m_store{Store::accept};
    std::atomic<Read> m_read{Read::findNothing};
    std::atomic<int> m_storeRequests{0};
    std::atomic<int> m_unlockRequests{0};
    mutable QMutex m_lock;
    QList<QByteArray> m_secrets;
    QList<QByteArray> m_lateSecrets; // held by the store's open prompt
    QStringList m_searched;
};
