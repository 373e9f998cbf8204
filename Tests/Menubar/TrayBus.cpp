/*
 * Stands in for a tray on a desktop of its own: it starts an X server and a session bus as child
 * processes, then exports a StatusNotifier watcher on that bus through a connection of its own.
 * Items register with the watcher, which asks for their Id without blocking and keeps its lists
 * and counters in the TrayBus, so some of them outlast a watcher that is stopped and started
 * again. The test side then plays the host, with blocking calls of at most five seconds that read
 * an item's properties and menu or send it clicks. Nearly all of this needs the bus connection, so
 * a test checks ready() first.
 */
#include "TrayBus.h"

#include "Support/EndsWithTest.h"
#include "Support/RunTask.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusReply>
#include <QDBusVariant>

using namespace std::chrono_literals;

// org.kde.StatusNotifierWatcher with one host always registered (or, refusing, one that turns items away).
class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    explicit TrayWatcher(TrayBus& bus) : m_bus(bus)
    {
        // Like a real watcher, forget items whose name is gone.
        m_names.setConnection(*m_bus.m_bus);
        m_names.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        // An item that drop() already took off the list is not announced a second time when its
        // name goes: removeAll() then finds nothing.
        connect(&m_names, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& service) {
            m_names.removeWatchedService(service);
            if (m_bus.m_items.removeAll(service) > 0)
                emit StatusNotifierItemUnregistered(service);
        });
    }
    bool hostRegistered() const { return m_bus.m_hostRegistered; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_bus.m_items; }

public slots:
    // The item is listed and counted at once, while its Id arrives later through the event loop.
    // For a moment registrations() is therefore ahead of what registrationsOf() can find.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        if (m_bus.m_refusing) {
            // Without the delayed reply QtDBus would answer the call itself with an empty success
            // once the slot returns, and the item would take itself for registered.
            message.setDelayedReply(true);
            m_bus.m_bus->send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not today")));
            return;
        }
        // Items register by name or by path; the caller's unique name is where the menu lives.
        const QString owner = service.startsWith(QLatin1Char('/')) ? message.service() : service;
        m_bus.m_items << owner;
        ++m_bus.m_registrationCount;
        m_names.addWatchedService(owner);
        // Like a real host, read the picture and the tooltip again whenever the item says they changed.
        for (const char* change : {"NewIcon", "NewToolTip"})
            m_bus.m_bus->connect(owner, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                                 QLatin1String(change), this, SLOT(itemChanged(QDBusMessage)));
        QDBusMessage get = QDBusMessage::createMethodCall(owner, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
        // Asked asynchronously because the item may live in this same process, as in
        // TrayDroppedItemTest: a blocking call would hold up the event loop that has to answer it.
        auto* asking = new QDBusPendingCallWatcher(m_bus.m_bus->asyncCall(get), this);
        const QString caller = message.service();
        connect(asking, &QDBusPendingCallWatcher::finished, this, [this, asking, owner, caller] {
            asking->deleteLater();
            const QDBusMessage reply = asking->reply();
            // A reply that carries no Id still adds an entry, an empty string, so each answered or
            // failed request leaves exactly one.
            m_bus.m_registrations << (reply.arguments().isEmpty()
                                          ? QString()
                                          : reply.arguments().first().value<QDBusVariant>().variant().toString());
            // Only an owner not yet in m_dropped is dropped. An item that registers twice ends
            // with two registrations, one drop and one place in the list.
            if (m_bus.m_dropping && !m_bus.m_dropped.contains(owner))
                drop(owner, caller);
        });
        emit StatusNotifierItemRegistered(service);
    }
    // Accepts the call and changes nothing: whether a host counts as registered is decided by the
    // TrayBus, through its constructor and registerHost().
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private slots:
    // Serves both change signals and tells them apart by the member name. The counter goes up when
    // the request is sent and the reply is not looked at, so a count shows that the host asked,
    // not that the item answered.
    void itemChanged(const QDBusMessage& change)
    {
        const bool picture = change.member() == QLatin1String("NewIcon");
        const QString property = picture ? QStringLiteral("IconPixmap") : QStringLiteral("ToolTip");
        QDBusMessage get = QDBusMessage::createMethodCall(change.service(), QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << property;
        m_bus.m_bus->asyncCall(get);
        ++(picture ? m_bus.m_pictureReads : m_bus.m_toolTipReads);
    }

private:
    // As a host that failed to read the item: the item is forgotten, its name still taken.
    void drop(const QString& owner, const QString& caller)
    {
        // Noted before the list is checked: an item that vanished while its Id was being read is
        // marked as dropped, but adds nothing to m_drops and is not announced.
        m_bus.m_dropped << owner;
        if (m_bus.m_items.removeAll(owner) == 0)
            return;
        ++m_bus.m_drops;
        const QString path = QStringLiteral("/StatusNotifierItem");
        // For an item registered as org.example.Item by the connection :1.7, the three forms are
        // org.example.Item, org.example.Item/StatusNotifierItem and :1.7/StatusNotifierItem.
        switch (m_bus.m_dropName) {
        case TrayBus::DropName::asRegistered: emit StatusNotifierItemUnregistered(owner); break;
        case TrayBus::DropName::nameAndPath: emit StatusNotifierItemUnregistered(owner + path); break;
        case TrayBus::DropName::uniqueNameAndPath: emit StatusNotifierItemUnregistered(caller + path); break;
        }
    }

    TrayBus& m_bus;
    QDBusServiceWatcher m_names;
};

namespace {

} // namespace

// Reads strictly in the order of the signature, since a QDBusArgument is a cursor that only moves
// forward; each begin needs its matching end before the next field can be read.
DBusMenuRow DBusMenuRow::read(const QDBusArgument& argument)
{
    DBusMenuRow row;
    argument.beginStructure();
    argument >> row.id >> row.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        // A D-Bus signature cannot refer to itself, so each child row comes wrapped in a variant
        // and is unwrapped before the recursion.
        argument >> child;
        row.children.append(read(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return row;
}

namespace {

// Returns the first line that is not blank, or an empty string when the process ends, fails to
// start or stays silent up to the limit. Callers take the empty string as failure.
QString firstLine(QProcess& process, std::chrono::milliseconds limit)
{
    QString line;
    waitUntil([&] {
        if (process.canReadLine())
            line = QString::fromUtf8(process.readLine()).trimmed();
        return !line.isEmpty() || process.state() == QProcess::NotRunning;
    }, limit);
    return line;
}

} // namespace

// The doubled underscore is parked as a control character first, so that removing the single ones
// cannot eat it: "_Save__as" becomes "Save_as".
QString DBusMenuRow::label() const
{
    QString text = properties.value(QStringLiteral("label")).toString();
    // dbusmenu marks mnemonics with "_" and doubles a literal one.
    return text.replace(QStringLiteral("__"), QStringLiteral("\x01")).remove(QLatin1Char('_')).replace(QLatin1Char('\x01'), QLatin1Char('_'));
}

// The row it is called on is not tested itself, and a hidden row is passed over while its children
// are still searched. The pointer leads into this tree, so the tree has to outlive it unchanged.
const DBusMenuRow* DBusMenuRow::find(const QString& wanted) const
{
    for (const DBusMenuRow& child : children) {
        if (child.visible() && child.label() == wanted)
            return &child;
        if (const DBusMenuRow* found = child.find(wanted))
            return found;
    }
    return nullptr;
}

// Lists parents before their children, four spaces per level, and leaves out a hidden row with
// everything below it. A checked, disabled row "Mute" one level down gives "    [x] Mute  (off)".
QStringList DBusMenuRow::lines(int depth) const
{
    QStringList out;
    for (const DBusMenuRow& child : children) {
        if (!child.visible())
            continue;
        out << QString(depth * 4, QLatin1Char(' ')) + (child.checked() ? QStringLiteral("[x] ") : QString())
                   + child.label() + (child.enabled() ? QString() : QStringLiteral("  (off)"));
        out << child.lines(depth + 1);
    }
    return out;
}

// When a process fails to start, the constructor reports nothing: the display or address stays
// empty and ready() is false. Without an address m_bus stays null too.
TrayBus::TrayBus(Host host, DropName dropName)
    : m_withHost(host != Host::none)
    , m_hostRegistered(host != Host::hostless)
    , m_refusing(host == Host::refusing)
    , m_dropping(host == Host::dropping)
    , m_dropName(dropName)
{
    // -noreset: what a test sets on the root window (a work area) and the
    // pointer's place stay while no client is connected.
    endWithTest(m_xvfb);
    // With -displayfd 1 the server picks a free display and writes its number to standard output,
    // so 99 becomes ":99" and parallel runs do not collide.
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-noreset")});
    const QString number = firstLine(m_xvfb, 10s);
    if (!number.isEmpty())
        m_display = QLatin1Char(':') + number;

    endWithTest(m_dbus);
    // --nofork keeps the daemon as the direct child, so that the destructor's terminate() reaches
    // it.
    m_dbus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    m_address = firstLine(m_dbus, 10s);
    if (m_address.isEmpty())
        return;
    // Qt finds connections by name, and a name still in use returns the existing connection, so
    // one process can have only one TrayBus at a time.
    m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("vorn-tray-test")));
    if (m_withHost)
        startWatcher();
}

// With a watcher already there, this returns the outcome of its start and does not try again.
// Setting m_withHost makes ready() depend on the registration from here on, even for a desktop
// that began without a tray.
bool TrayBus::startWatcher()
{
    if (m_watcher)
        return m_registered;
    m_withHost = true;
    m_items.clear();  // a new watcher knows no items
    m_watcher = new TrayWatcher(*this);
    m_watcher->setParent(this);
    // The object goes up before the name is taken: clients may call as soon as the name appears,
    // and must find the object there.
    m_registered = m_bus->registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                             | QDBusConnection::ExportAllProperties)
                   && m_bus->registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    return m_registered;
}

// The registrations, the counters and m_dropped are kept, so a dropping watcher started again
// keeps an item it has dropped before under the same name.
void TrayBus::stopWatcher()
{
    if (!m_watcher)
        return;
    m_bus->unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    m_bus->unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    delete m_watcher;
    m_watcher = nullptr;
    m_registered = false;
    m_items.clear();
}

void TrayBus::registerHost()
{
    // Set before the signal, so that a client reading the property in answer to it sees true.
    // Without a watcher the flag simply waits for the next one.
    m_hostRegistered = true;
    if (m_watcher)
        emit m_watcher->StatusNotifierHostRegistered();
}

int TrayBus::registrationsOf(const QString& id)
{
    return int(m_registrations.count(id));
}

// Gives an invalid QVariant on an error, a timeout or an empty reply.
QVariant TrayBus::itemProperty(const QString& service, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QList<QImage> TrayBus::iconPixmaps(const QString& service)
{
    QList<QImage> images;
    const QDBusArgument pixmaps = itemProperty(service, QStringLiteral("IconPixmap")).value<QDBusArgument>();
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> pixels;
        pixmaps.endStructure();
        // Checked after endStructure(), so that skipping a bad entry leaves the cursor at the next
        // one. The size test keeps the copy below inside the buffer: 22 by 22 pixels need 1936
        // bytes.
        if (width <= 0 || height <= 0 || pixels.size() < width * height * 4)
            continue;
        // ARGB32 in network byte order.
        QImage image(width, height, QImage::Format_ARGB32);
        const auto* source = reinterpret_cast<const uchar*>(pixels.constData());
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Taken byte by byte as alpha, red, green, blue, so the result does not depend on the
            // machine's byte order.
            for (int x = 0; x < width; ++x, source += 4)
                line[x] = qRgba(source[1], source[2], source[3], source[0]);
        }
        images << image;
    }
    pixmaps.endArray();
    return images;
}

TrayBus::~TrayBus()
{
    // The connection is closed while its daemon still runs, and its name becomes free for the next
    // TrayBus in the process, as the parameterised tests need.
    if (m_bus)
        QDBusConnection::disconnectFromBus(QStringLiteral("vorn-tray-test"));
    m_bus.reset();
    for (QProcess* process : {&m_dbus, &m_xvfb}) {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(1000);
    }
}

std::optional<DBusMenuRow> TrayBus::layout(const QString& service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                       QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    // Parent 0 is the menu's root, depth -1 asks for all levels, and the empty list asks for all
    // properties. The reply holds a revision before the layout, hence the argument at index 1.
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    return DBusMenuRow::read(reply.arguments().at(1).value<QDBusArgument>());
}

// The title can only be reached by reading past the icon name and all pixmaps, whose values are
// thrown away. No value means the property could not be read; an empty string is an empty title.
std::optional<QString> TrayBus::toolTipTitle(const QString& service)
{
    const QVariant value = itemProperty(service, QStringLiteral("ToolTip"));
    if (!value.isValid())
        return std::nullopt;
    // (s icon name, a(iiay) pixmaps, s title, s description)
    const QDBusArgument tip = value.value<QDBusArgument>();
    QString iconName, title, description;
    tip.beginStructure();
    tip >> iconName;
    tip.beginArray();
    while (!tip.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        tip.beginStructure();
        tip >> width >> height >> pixels;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> description;
    tip.endStructure();
    return title;
}

void TrayBus::aboutToShow(const QString& service, int id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                       QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("AboutToShow"));
    call << id;
    m_bus->call(call, QDBus::Block, 5000);
}

void TrayBus::click(const QString& service, int id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                       QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    // The types matter as much as the values: the QDBusVariant sends the event's data as a
    // variant, not a plain integer, and 0u makes the timestamp unsigned, as the method's signature
    // (isvu) asks.
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
    m_bus->call(call, QDBus::Block, 5000);
}

// False covers any error reply, including a timeout after five seconds, not just a refusal by the
// item.
bool TrayBus::callItem(const QString& service, const char* method, QPoint at)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.kde.StatusNotifierItem"),
                                                       QLatin1String(method));
    call << at.x() << at.y();
    return m_bus->call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool TrayBus::activate(const QString& service, QPoint at)
{
    return callItem(service, "Activate", at);
}

bool TrayBus::contextMenu(const QString& service, QPoint at)
{
    return callItem(service, "ContextMenu", at);
}

// Waits for the reply, so the item has handled the token before a test sends the click that uses
// it.
void TrayBus::provideActivationToken(const QString& service, const QString& token)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.kde.StatusNotifierItem"),
                                                       QStringLiteral("ProvideXdgActivationToken"));
    call << token;
    m_bus->call(call, QDBus::Block, 5000);
}

#include "TrayBus.moc"
