/*
 * Plays the Secret Service on a private bus for a client that stores and looks up secrets.
 * handleMessage() picks by method name; m_store decides whether a store is accepted, refused, left
 * at a prompt that never completes, or held until answerLateStores() is called. m_read decides
 * whether a search finds nothing or a locked item whose unlocking never ends. Secrets, late
 * secrets and searched names are shared between threads and guarded by m_lock.
 */
#include "Support/StandInSecretService.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutexLocker>
#include <QVariantMap>

namespace {

const QString root = QStringLiteral("/org/freedesktop/secrets");
const QString collection = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QString prompt = QStringLiteral("/org/freedesktop/secrets/prompt/1");
const QString latePrompt = QStringLiteral("/org/freedesktop/secrets/prompt/late");
const QString lockedItem = QStringLiteral("/org/freedesktop/secrets/collection/login/locked");
// In the Secret Service protocol "/" stands for no object: no prompt is needed, or no item was
// made.
const QString noPrompt = QStringLiteral("/");

QVariant path(const QString& text) { return QVariant::fromValue(QDBusObjectPath(text)); }

// The value of a (oayays) secret: its session, parameters, value and content type.
QByteArray secretValue(const QVariant& argument)
{
    // The fields must be read in the order the structure holds them, so the session and parameters
    // have to be taken out to reach the value.
    const QDBusArgument secret = argument.value<QDBusArgument>();
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
    secret.beginStructure();
    secret >> session >> parameters >> value >> contentType;
    secret.endStructure();
    return value;
}

}

StandInSecretService::StandInSecretService()
{
    if (!m_sessionBus.ready())
        return;
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_sessionBus.address(), QStringLiteral("vorn-stand-in-secret-service")));
    // SubPath routes the collection, session, item and prompt paths below root to this one object.
    // The name is claimed last, so a client that sees it finds the object already there.
    m_ready = m_bus->isConnected() && m_bus->registerVirtualObject(root, this, QDBusConnection::SubPath) &&
              m_bus->registerService(QStringLiteral("org.freedesktop.secrets"));
}

StandInSecretService::~StandInSecretService()
{
    if (!m_bus)
        return;
    m_bus->unregisterObject(root, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_bus->name());
}

QList<QByteArray> StandInSecretService::storedSecrets() const
{
    QMutexLocker locked(&m_lock);
    return m_secrets;
}

QString StandInSecretService::introspect(const QString&) const { return {}; }

// Runs on the bus connection's own thread.
bool StandInSecretService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    QDBusMessage reply;
    if (member == QLatin1String("GetAll")) {
        reply = message.createReply(QVariant::fromValue(QVariantMap()));
    } else if (member == QLatin1String("OpenSession")) {
        // Plain sessions only: the secret library then falls back to them.
        reply = message.arguments().value(0).toString() == QLatin1String("plain")
                    ? message.createReply({QVariant::fromValue(QDBusVariant(QString())),
                                           path(QStringLiteral("/org/freedesktop/secrets/session/1"))})
                    : message.createErrorReply(QDBusError::NotSupported, QStringLiteral("plain sessions only"));
    } else if (member == QLatin1String("ReadAlias")) {
        // Whatever alias is asked for, the login collection is the answer.
        reply = message.createReply(path(collection));
    } else if (member == QLatin1String("SearchItems")) {
        // Sends its own reply, as does createItem(), so both return before the common send below.
        searchItems(message, connection);
        return true;
    } else if (member == QLatin1String("CreateItem")) {
        createItem(message, connection);
        return true;
    } else if (member == QLatin1String("Unlock")) {
        reply = unlock(message);
    } else if (member == QLatin1String("Prompt")) {
        // Shown, and never answered.
        reply = message.createReply();
    } else {
        reply = message.createErrorReply(QDBusError::UnknownMethod, member);
    }
    connection.send(reply);
    return true;
}

QStringList StandInSecretService::searchedServices() const
{
    QMutexLocker locked(&m_lock);
    return m_searched;
}

// Finds nothing, or one locked item: the stored items are only counted,
// never read back.
void StandInSecretService::searchItems(const QDBusMessage& message, const QDBusConnection& connection)
{
    QMap<QString, QString> attributes;
    message.arguments().value(0).value<QDBusArgument>() >> attributes;
    {
        QMutexLocker locked(&m_lock);
        m_searched << attributes.value(QStringLiteral("server"));
    }
    QList<QDBusObjectPath> lockedItems;
    // A client that then asks to unlock this item gets a prompt from unlock() that never
    // completes.
    if (m_read.load() == Read::neverAnswer)
        lockedItems << QDBusObjectPath(lockedItem);
    connection.send(message.createReply({QVariant::fromValue(QList<QDBusObjectPath>()),
                                         QVariant::fromValue(lockedItems)}));
}

// Unlocks nothing at once: the prompt it opens never completes.
QDBusMessage StandInSecretService::unlock(const QDBusMessage& message)
{
    ++m_unlockRequests;
    return message.createReply({QVariant::fromValue(QList<QDBusObjectPath>()), path(prompt)});
}

// Moves each held secret into the store and signals Completed for it, with false for "not
// dismissed" and the new item's path as the result.
void StandInSecretService::answerLateStores()
{
    QMutexLocker locked(&m_lock);
    for (const QByteArray& secret : std::as_const(m_lateSecrets)) {
        // Appended before the path is built: with two secrets stored, this one makes size() 3 and
        // its path ends in "/3".
        m_secrets << secret;
        QDBusMessage completed = QDBusMessage::createSignal(latePrompt, QStringLiteral("org.freedesktop.Secret.Prompt"),
                                                            QStringLiteral("Completed"));
        completed << false
                  << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(
                         collection + QStringLiteral("/") + QString::number(m_secrets.size())))));
        m_bus->send(completed);
    }
    // Emptied so that a second call doesn't complete the same stores again.
    m_lateSecrets.clear();
}

void StandInSecretService::createItem(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Counted in every mode, so refused and unanswered stores show up too.
    ++m_storeRequests;
    switch (m_store.load()) {
    case Store::accept: {
        QMutexLocker locked(&m_lock);
        // CreateItem's arguments are properties, secret and replace, so the secret is at index 1.
        m_secrets << secretValue(message.arguments().value(1));
        connection.send(message.createReply({path(collection + QStringLiteral("/") + QString::number(m_secrets.size())),
                                             path(noPrompt)}));
        return;
    }
    case Store::refuse:
        connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("the user said no")));
        return;
    case Store::neverAnswer:
        // No item yet and a prompt that never completes; the secret isn't kept.
        connection.send(message.createReply({path(noPrompt), path(prompt)}));
        return;
    case Store::answerLate: {
        // The lock is held until the reply is sent, so answerLateStores() can't signal Completed
        // for this secret ahead of the reply that names its prompt.
        QMutexLocker locked(&m_lock);
        m_lateSecrets << secretValue(message.arguments().value(1));
        connection.send(message.createReply({path(noPrompt), path(latePrompt)}));
        return;
    }
    }
}
