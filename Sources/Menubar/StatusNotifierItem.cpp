#include "Menubar/StatusNotifierItem.h"

#include "Menubar/CurrentDesktop.h"
#include "Menubar/DBusMenuExporter.h"
#include "Menubar/StatusNotifierWatch.h"
#include "Shared/PendingActivation.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

// A host that failed to read the item at a busy moment reads it again a
// moment later; one that keeps failing is asked less and less often. Each
// drop is a race of its own while the machine is busy (as at a login), so
// the first few are answered as quickly as the first.
constexpr int kFirstPauseMs = 1000;
constexpr int kQuickTries = 5;
constexpr int kLongestPauseMs = 30000;

int pauseAfter(int drops)
{
    if (drops < kQuickTries)
        return kFirstPauseMs;
    return std::min(kLongestPauseMs, kFirstPauseMs << std::min(drops - kQuickTries + 1, 5));
}

int nextItemNumber()
{
    static int count = 0;
    return ++count;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(TrayItemIdentity identity, QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_identity(std::move(identity))
    , m_menu(menu)
{
    qDBusRegisterMetaType<DBusImage>();
    qDBusRegisterMetaType<QList<DBusImage>>();
    qDBusRegisterMetaType<DBusToolTip>();
    const int number = nextItemNumber();
    m_connectionName = QStringLiteral("vorn-tray-item-%1").arg(number);
    m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(number);
    m_registerAgain = new QTimer(this);
    m_registerAgain->setSingleShot(true);
    connect(m_registerAgain, &QTimer::timeout, this, &StatusNotifierItem::registerWithWatcher);
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!m_bus)
        return;
    // Dropping the connection releases the name: the watcher removes the item.
    m_bus->unregisterObject(kItemPath);
    m_bus->unregisterObject(kMenuPath);
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusObjectPath StatusNotifierItem::menuPath() const
{
    return QDBusObjectPath(kMenuPath);
}

void StatusNotifierItem::exportMenu()
{
    const uint revision = m_exporter ? m_exporter->revision() + 1 : 1;
    if (m_exporter)
        m_bus->unregisterObject(kMenuPath);
    m_exporter = std::make_unique<DBusMenuExporter>(m_menu.data(), revision);
    m_bus->registerObject(kMenuPath, m_exporter.get(),
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                              | QDBusConnection::ExportAllProperties);
}

void StatusNotifierItem::setMenu(QMenu* menu)
{
    if (menu == m_menu)
        return;
    m_menu = menu;
    if (!m_bus)
        return;
    exportMenu();
    emit m_exporter->LayoutUpdated(m_exporter->revision(), 0);
}

bool StatusNotifierItem::publish()
{
    if (m_bus)
        return m_bus->isConnected();
    m_bus = std::make_unique<QDBusConnection>(StatusNotifierWatch::connectToSessionBus(m_connectionName));
    if (!m_bus->isConnected())
        return false;
    exportMenu();
    const bool exported = m_bus->registerObject(kItemPath, this,
                                                QDBusConnection::ExportScriptableSlots
                                                    | QDBusConnection::ExportScriptableSignals
                                                    | QDBusConnection::ExportAllProperties);
    const bool named = m_bus->registerService(m_serviceName);
    if (!exported || !named)
        return false;
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher()
{
    m_registerAgain->stop();
    if (!m_bus || !m_bus->isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(watcherService),
                                                       QStringLiteral("/StatusNotifierWatcher"),
                                                       QLatin1String(watcherService),
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    const quint64 number = ++m_registrationCalls;
    // Never a blocking call: the host may be busy reading this very item.
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, number] {
        watcher->deleteLater();
        if (number != m_registrationCalls)
            return;
        setRegistered(!watcher->isError());
    });
}

void StatusNotifierItem::forgetRegistration()
{
    ++m_registrationCalls;
    m_registerAgain->stop();
    m_drops = 0;  // a new watcher starts afresh
    setRegistered(false);
}

void StatusNotifierItem::watcherDropped(const QString& item)
{
    // Once the connection is gone the name is no longer ours: a drop is then what was meant.
    if (!m_bus || !m_bus->isConnected() || !isNamedBy(item))
        return;
    ++m_registrationCalls;  // an answer still on its way is older than the drop
    setRegistered(false);
    m_registerAgain->start(pauseAfter(m_drops++));
}

bool StatusNotifierItem::isNamedBy(const QString& item) const
{
    // Watchers name an item by what it registered, by its bus name and path, or by its unique name and path.
    const QString name = item.section(QLatin1Char('/'), 0, 0);
    return name == m_serviceName || name == m_bus->baseService();
}

void StatusNotifierItem::setRegistered(bool registered)
{
    if (registered == m_registered)
        return;
    m_registered = registered;
    emit registrationChanged(m_registered);
}

void StatusNotifierItem::setIcon(const QIcon& icon, const QString& givenName, const QString& givenThemePath)
{
    // A host that inked a named icon once keeps that ink after its panel
    // changed shade (xfce4-panel), or inks it in its theme's grey (LXQt): it
    // reads the picture alone, which is drawn for any panel.
    const bool named = CurrentDesktop::trayInksSymbolicIcons();
    const QString name = named ? givenName : QString();
    const QString themePath = named ? givenThemePath : QString();
    QList<DBusImage> pixmaps = DBusImage::fromIcon(icon);
    // A host reads the whole picture again on NewIcon: only for pixels that changed
    // (a glyph whose signature moved may still look the same, as a bar's stub does).
    if (pixmaps == m_pixmaps && name == m_iconName && themePath == m_iconThemePath)
        return;
    m_pixmaps = std::move(pixmaps);
    m_iconName = name;
    m_iconThemePath = themePath;
    if (m_bus)
        emit NewIcon();
    m_pictureUnpaired = true;
    if (m_toolTipUnsent)
        sendToolTip();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    m_toolTipUnsent = true;
    // Each signal makes the host read the item again. A tooltip's figures
    // change more often than its picture, and a host reads the tooltip when
    // it shows it anyway: the change goes out together with a new picture.
    if (m_pictureUnpaired)
        sendToolTip();
}

void StatusNotifierItem::showToolTipNow(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    sendToolTip();
}

void StatusNotifierItem::setTitleHidden(bool hidden)
{
    if (hidden == m_titleHidden)
        return;
    m_titleHidden = hidden;
    if (m_bus)
        emit NewTitle();
}

void StatusNotifierItem::sendToolTip()
{
    if (m_bus)
        emit NewToolTip();
    m_toolTipUnsent = false;
    m_pictureUnpaired = false;
}

// The host waits for each reply: what a click does runs after it.
void StatusNotifierItem::Activate(int x, int y)
{
    // Where the host draws no menu of its own, the click drops ours at its point.
    if (m_identity.itemIsMenu && calledFromDBus() && CurrentDesktop::trayDrawsItemMenus()) {
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("This item is a menu"));
        return;
    }
    QTimer::singleShot(0, this, [this, x, y] { emit activated(QPoint(x, y)); });
}

void StatusNotifierItem::SecondaryActivate(int x, int y)
{
    QTimer::singleShot(0, this, [this, x, y] { emit secondaryActivated(QPoint(x, y)); });
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    QTimer::singleShot(0, this, [this, x, y] { emit contextMenuRequested(QPoint(x, y)); });
}

void StatusNotifierItem::Scroll(int, const QString&) {}

void StatusNotifierItem::ProvideXdgActivationToken(const QString& token)
{
    // GNOME Shell's token is a launch id with the click's time: through
    // Xwayland it serves as the window's startup id.
    PendingActivation::offer({token, token});
}
