#include "Support/StandInKWallet.h"

#include <QMutexLocker>

namespace {

const QString root = QStringLiteral("/modules/kwalletd5");
const QString wallet = QStringLiteral("kdewallet");
constexpr int handle = 7;

}

StandInKWallet::StandInKWallet()
{
    if (!m_sessionBus.ready())
        return;
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_sessionBus.address(), QStringLiteral("vorn-stand-in-kwallet")));
    m_thread.start();
    // The object moves before it is registered, so its calls are handled on m_thread from the
    // first one on.
    moveToThread(&m_thread);
    m_ready = m_bus->isConnected() && m_bus->registerVirtualObject(root, this, QDBusConnection::SingleNode) &&
              m_bus->registerService(QStringLiteral("org.kde.kwalletd5"));
}

StandInKWallet::~StandInKWallet()
{
    // The thread stops first: no call can then be running while the object is unregistered and its
    // members go.
    m_thread.quit();
    m_thread.wait();
    if (!m_bus)
        return;
    m_bus->unregisterObject(root);
    QDBusConnection::disconnectFromBus(m_bus->name());
}

QStringList StandInKWallet::applicationIds() const
{
    QMutexLocker locked(&m_lock);
    return m_applicationIds;
}

QString StandInKWallet::entry(const QString& folder, const QString& key) const
{
    QMutexLocker locked(&m_lock);
    return m_entries.value(wallet + u'/' + folder + u'/' + key);
}

QString StandInKWallet::introspect(const QString&) const { return {}; }

// Runs on the stand-in's own thread.
bool StandInKWallet::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.member() == QLatin1String("open")) {
        // Counted before the wait is decided, so a test can see an open that stays unanswered.
        ++m_openRequests;
        if (m_openWaits)
            return true;   // no answer: the caller's own timeout ends its wait
    }
    connection.send(answer(message));
    return true;
}

// Each call is (handle, folder, key[, value], appid), but networkWallet() and
// open(wallet, window, appid).
QDBusMessage StandInKWallet::answer(const QDBusMessage& message)
{
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    QMutexLocker locked(&m_lock);
    if (member == QLatin1String("networkWallet"))
        return message.createReply(wallet);
    // networkWallet carries no application id and has returned above, so it adds nothing to the
    // record.
    m_applicationIds << arguments.value(arguments.size() - 1).toString();
    // The right wallet gives 7; a different name or a refusal gives -1. Later calls must bring the
    // 7 back or get an error.
    if (member == QLatin1String("open"))
        return message.createReply(arguments.value(0).toString() == wallet && !m_refuseOpen ? handle : -1);
    if (arguments.value(0).toInt() != handle)
        return message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not an open wallet"));
    // Arguments (7, "folder", "key") give "kdewallet/folder/key", the same form entry() looks up.
    const QString name = wallet + u'/' + arguments.value(1).toString() + u'/' + arguments.value(2).toString();
    if (member == QLatin1String("entryType"))
        return message.createReply(m_entries.contains(name) ? 1 : 0);   // a password, or none
    if (member == QLatin1String("hasEntry"))
        return message.createReply(m_entries.contains(name));
    if (member == QLatin1String("readPassword"))
        return message.createReply(m_entries.value(name));
    if (member == QLatin1String("writePassword")) {
        m_entries.insert(name, arguments.value(3).toString());
        return message.createReply(0);
    }
    // Gives 0 when an entry was removed and -3 when there was none.
    if (member == QLatin1String("removeEntry"))
        return message.createReply(m_entries.remove(name) > 0 ? 0 : -3);
    return message.createErrorReply(QDBusError::UnknownMethod, member);
}
