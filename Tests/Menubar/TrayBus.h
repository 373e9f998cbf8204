#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

// One row of a menu read over com.canonical.dbusmenu.
struct DBusMenuRow {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuRow> children;

    // A layout's row as GetLayout sends it, (ia{sv}av).
    static DBusMenuRow read(const QDBusArgument& argument);
    QString label() const;
    bool visible() const { return properties.value(QStringLiteral("visible"), true).toBool(); }
    bool enabled() const { return properties.value(QStringLiteral("enabled"), true).toBool(); }
    bool checked() const { return properties.value(QStringLiteral("toggle-state"), 0).toInt() == 1; }
    // The first visible row with this label, searched depth first.
    const DBusMenuRow* find(const QString& label) const;
    QStringList lines(int depth = 0) const;
};

// A private desktop for tray tests: an X server (Xvfb, its display chosen by
// itself), a D-Bus session bus, and on it a StatusNotifier watcher with a host
// registered, so the application's tray items register there with their
// menus. Without a host it is a desktop that has no tray (until a test starts
// the watcher); a hostless watcher takes items but no panel draws them (until
// a test registers the host); a refusing watcher turns every item away; a
// dropping one, once it has read an item's Id, drops the first registration
// of each item while the item still owns its name, and keeps the next.
class TrayWatcher;

class TrayBus : public QObject {
    Q_OBJECT
public:
    enum class Host { registered, none, hostless, refusing, dropping };
    // How a dropping watcher names the item it drops.
    enum class DropName { asRegistered, nameAndPath, uniqueNameAndPath };
    explicit TrayBus(Host host = Host::registered, DropName dropName = DropName::asRegistered);
    ~TrayBus() override;

    bool ready() const { return !m_display.isEmpty() && !m_address.isEmpty() && (m_registered || !m_withHost); }
    // The watcher (with its host) takes its name, or gives it up as a crashed panel does.
    bool startWatcher();
    void stopWatcher();
    // A panel registers its host with the running watcher, and the watcher announces it.
    void registerHost();
    // How often an item with this Id registered with the watchers so far.
    int registrationsOf(const QString& id);
    // How often any item registered, even one gone before its Id could be read.
    int registrations() const { return m_registrationCount; }
    // How many registrations a dropping watcher has dropped so far.
    int drops() const { return m_drops; }
    // A property of an item's org.kde.StatusNotifierItem interface.
    QVariant itemProperty(const QString& service, const QString& name);
    // The item's pictures (IconPixmap), smallest first.
    QList<QImage> iconPixmaps(const QString& service);
    QString display() const { return m_display; }
    QString address() const { return m_address; }
    // The D-Bus name of the first registered tray item, once one registered.
    std::optional<QString> itemService() const { return m_items.isEmpty() ? std::nullopt : std::optional(m_items[0]); }

    // Every registered tray item, in the order they registered.
    const QStringList& itemServices() const { return m_items; }
    // How often the host read an item's picture or tooltip again after it announced a change.
    int pictureReads() const { return m_pictureReads; }
    int toolTipReads() const { return m_toolTipReads; }
    // The title of an item's tooltip (its text as the application set it).
    std::optional<QString> toolTipTitle(const QString& service);

    std::optional<DBusMenuRow> layout(const QString& service);
    void aboutToShow(const QString& service, int id);
    void click(const QString& service, int id);
    // A left click on the item's icon, as a host sends it (Plasma: where a
    // pop-up of its own would go); false when the item refused it.
    bool activate(const QString& service, QPoint at = {});
    // A right click, as a host that draws no menu of its own sends it.
    bool contextMenu(const QString& service, QPoint at);
    // What a host on Wayland sends before a click's call: a token the window
    // that the click opens may take the keyboard with.
    void provideActivationToken(const QString& service, const QString& token);

private:
    friend class TrayWatcher;
    bool callItem(const QString& service, const char* method, QPoint at);
    QProcess m_xvfb;
    QProcess m_dbus;
    QString m_display;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
    bool m_registered = false;
    bool m_withHost = true;
    bool m_hostRegistered = true;
    bool m_refusing = false;
    bool m_dropping = false;
    DropName m_dropName = DropName::asRegistered;
    QStringList m_dropped;  // the items a dropping watcher has dropped once
    int m_drops = 0;
    TrayWatcher* m_watcher = nullptr;
    QStringList m_registrations;  // every registration's item Id, in order
    int m_registrationCount = 0;
    int m_pictureReads = 0;
    int m_toolTipReads = 0;
    QStringList m_items;
};
