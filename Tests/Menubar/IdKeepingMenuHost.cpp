/*
 * Plays the host side of a tray menu over its own D-Bus connection and keeps a model of what is on
 * screen, keyed by row id. Layout replies end in apply(), which forgets vanished ids and merges
 * the rest, while property signals edit the same map directly. drawn() joins the last applied tree
 * with that map; freshLayout() asks the item again and changes neither, so the two can be compared
 * for stale rows. Replies and signals arrive through the event loop, which has to run between
 * open() and a look at the result.
 */
#include "IdKeepingMenuHost.h"

#include "Support/RunTask.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSet>

namespace {

const QString kMenuPath = QStringLiteral("/MenuBar");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// Qt keeps connections by name, and connectToBus with a name in use returns the existing one. A
// new number per host (1, 2, 3) keeps two hosts from sharing a connection.
int nextHostNumber()
{
    static int count = 0;
    return ++count;
}

void collectIDs(const DBusMenuRow& row, QSet<int>& ids)
{
    ids.insert(row.id);
    for (const DBusMenuRow& child : row.children)
        collectIDs(child, ids);
}

} // namespace

IdKeepingMenuHost::IdKeepingMenuHost(const QString& busAddress, const QString& service)
    : m_connectionName(QStringLiteral("vorn-id-keeping-host-%1").arg(nextHostNumber()))
    , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
    , m_service(service)
{
    // Both signals are subscribed before any layout is asked for, so a change right after the
    // first read is not missed. The slot's argument types have to match the signal's, here uint
    // and int.
    m_bus.connect(m_service, kMenuPath, kMenuInterface, QStringLiteral("LayoutUpdated"), this,
                  SLOT(layoutUpdated(uint, int)));
    m_bus.connect(m_service, kMenuPath, kMenuInterface, QStringLiteral("ItemsPropertiesUpdated"), this,
                  SLOT(propertiesUpdated(QDBusMessage)));
}

IdKeepingMenuHost::~IdKeepingMenuHost()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusMessage IdKeepingMenuHost::call(const QString& method) const
{
    return QDBusMessage::createMethodCall(m_service, kMenuPath, kMenuInterface, method);
}

void IdKeepingMenuHost::open()
{
    QDBusMessage aboutToShow = call(QStringLiteral("AboutToShow"));
    aboutToShow << 0;
    // As a child of this host, the watcher dies with it, so a late reply cannot reach a destroyed
    // host. The reply itself is not examined: the layout is fetched even when AboutToShow failed.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(aboutToShow, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        fetch();
    });
}

void IdKeepingMenuHost::fetch()
{
    QDBusMessage getLayout = call(QStringLiteral("GetLayout"));
    // Root 0, depth -1 and an empty name list ask for the whole tree with all its properties.
    getLayout << 0 << -1 << QStringList();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(getLayout, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // The layout is the second argument, after the revision. An error or a timeout leaves the
        // map, the tree and the count as they were.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= 2)
            apply(DBusMenuRow::read(reply.arguments().at(1).value<QDBusArgument>()));
    });
}

void IdKeepingMenuHost::layoutUpdated(uint, int)
{
    // The whole tree is read whichever parent changed, because apply() takes an id missing from
    // the layout as gone; a lone subtree would erase the rows outside it.
    fetch();
}

void IdKeepingMenuHost::apply(const DBusMenuRow& root)
{
    // Rows whose ids left the layout are destroyed; every other id keeps its
    // drawn properties, overwritten only by those the layout carries.
    QSet<int> present;
    collectIDs(root, present);
    // With ids 0, 1, 2 known and 0, 1, 3 in the layout, 2 is erased here and 3 is added by the
    // merge. erase() already returns the next position.
    for (auto it = m_properties.begin(); it != m_properties.end();)
        it = present.contains(it.key()) ? std::next(it) : m_properties.erase(it);
    const std::function<void(const DBusMenuRow&)> merge = [&](const DBusMenuRow& row) {
        // A row drawn with label A and enabled false that now arrives with just label B keeps
        // enabled false. The reference is finished with before the children are merged, since
        // inserting their ids can move the hash's entries.
        QVariantMap& drawn = m_properties[row.id];
        for (auto it = row.properties.cbegin(); it != row.properties.cend(); ++it)
            drawn.insert(it.key(), it.value());
        for (const DBusMenuRow& child : row.children)
            merge(child);
    };
    merge(root);
    m_tree = root;
    // Rises after the tree is in place, so a test that waits for a higher count sees the new rows.
    ++m_applied;
}

void IdKeepingMenuHost::propertiesUpdated(const QDBusMessage& message)
{
    if (message.arguments().size() < 2)
        return;
    // a(ia{sv}) updated, a(ias) removed
    const QDBusArgument updated = message.arguments().at(0).value<QDBusArgument>();
    updated.beginArray();
    while (!updated.atEnd()) {
        int id = 0;
        QVariantMap properties;
        updated.beginStructure();
        updated >> id >> properties;
        updated.endStructure();
        // An id no layout has brought is skipped, since operator[] would create an entry for it.
        if (m_properties.contains(id))
            for (auto it = properties.cbegin(); it != properties.cend(); ++it)
                m_properties[id].insert(it.key(), it.value());
    }
    updated.endArray();
    // Removals are read after the updates, so a key named in both lists ends up cleared.
    const QDBusArgument removed = message.arguments().at(1).value<QDBusArgument>();
    removed.beginArray();
    while (!removed.atEnd()) {
        int id = 0;
        QStringList keys;
        removed.beginStructure();
        removed >> id >> keys;
        removed.endStructure();
        if (m_properties.contains(id))
            for (const QString& key : std::as_const(keys))
                m_properties[id].remove(key);
    }
    removed.endArray();
}

DBusMenuRow IdKeepingMenuHost::drawnFrom(const DBusMenuRow& row) const
{
    DBusMenuRow drawn;
    drawn.id = row.id;
    // The row's own properties are left aside in favour of the merged ones, which may hold values
    // from earlier layouts.
    drawn.properties = m_properties.value(row.id);
    for (const DBusMenuRow& child : row.children)
        drawn.children.append(drawnFrom(child));
    return drawn;
}

DBusMenuRow IdKeepingMenuHost::drawn() const
{
    return drawnFrom(m_tree);
}

std::optional<DBusMenuRow> IdKeepingMenuHost::freshLayout()
{
    QDBusMessage getLayout = call(QStringLiteral("GetLayout"));
    getLayout << 0 << -1 << QStringList();
    QDBusPendingCall pending = m_bus.asyncCall(getLayout, 5000);
    // Waiting in the event loop lets an item in this same process answer, where a blocking call
    // would stall it. The 10 s limit outlasts the call's own 5 s timeout.
    waitUntil([&] { return pending.isFinished(); }, std::chrono::seconds(10));
    const QDBusMessage reply = pending.reply();
    if (!pending.isFinished() || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    return DBusMenuRow::read(reply.arguments().at(1).value<QDBusArgument>());
}

// The row passed in gets no line itself, just its descendants, indented four spaces a level.
// QVariantMap iterates in key order, so equal properties give equal lines.
QStringList IdKeepingMenuHost::describe(const DBusMenuRow& row, int depth)
{
    QStringList lines;
    for (const DBusMenuRow& child : row.children) {
        QStringList properties;
        for (auto it = child.properties.cbegin(); it != child.properties.cend(); ++it) {
            // A picture is told by its size: the bytes say nothing to a reader.
            const QString value = it.value().typeId() == QMetaType::QByteArray
                                      ? QStringLiteral("%1 bytes").arg(it.value().toByteArray().size())
                                      : it.value().toString();
            properties << it.key() + QLatin1Char('=') + value;
        }
        lines << QString(depth * 4, QLatin1Char(' ')) + properties.join(QStringLiteral(", "));
        lines << describe(child, depth + 1);
    }
    return lines;
}
