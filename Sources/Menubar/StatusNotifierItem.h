#pragma once

#include "Menubar/DBusImage.h"
#include "Menubar/DBusToolTip.h"
#include "Menubar/TrayItemIdentity.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class DBusMenuExporter;
class QMenu;
class QTimer;

// One tray item as org.kde.StatusNotifierItem on a connection of its own
// (a well-known name per item, as hosts expect), with its menu exported as
// com.canonical.dbusmenu beside it. It registers with the StatusNotifier
// watcher when published and again whenever asked (a watcher that came
// later or came back), and again, after a pause, when the watcher drops it
// while its name is still ours (a host that failed to read it, as GNOME's
// indicator extension may on a busy machine). Main thread only.
class StatusNotifierItem : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<DBusImage> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(QList<DBusImage> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(QList<DBusImage> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(DBusToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menuPath)
public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";

    StatusNotifierItem(TrayItemIdentity identity, QMenu* menu, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Takes the item's name on the session bus and asks the watcher to show it.
    bool publish();
    void registerWithWatcher();
    void forgetRegistration();
    // The watcher announced that it dropped `item`: if that is this item, it
    // counts as not registered and registers again after a pause.
    void watcherDropped(const QString& item);
    // False from a drop until the watcher takes the item again.
    bool isRegistered() const { return m_registered; }
    QString serviceName() const { return m_serviceName; }

    // The picture, and optionally a symbolic icon by name beside it, found in
    // `themePath`: the name goes only to hosts that ink symbolic icons in
    // their panel's current colour at every paint; the others take the picture.
    void setIcon(const QIcon& icon, const QString& name = {}, const QString& themePath = {});
    void setToolTip(const QString& text);
    // Sets the tooltip and tells the host at once, picture or not: for a
    // change the user caused (a popover opening or closing), not the figures'.
    void showToolTipNow(const QString& text);
    // Whether `Title` is empty, told to the host at once: some hosts show
    // the title as a tooltip where the tooltip is empty.
    void setTitleHidden(bool hidden);
    // Another menu under the same item: the host reads the new layout.
    void setMenu(QMenu* menu);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_identity.id; }
    QString title() const { return m_titleHidden ? QString() : m_identity.title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString emptyText() const { return {}; }
    QList<DBusImage> iconPixmap() const { return m_pixmaps; }
    QString iconName() const { return m_iconName; }
    QString iconThemePath() const { return m_iconThemePath; }
    QList<DBusImage> noPixmaps() const { return {}; }
    DBusToolTip toolTip() const { return {QString(), {}, m_toolTip, QString()}; }
    bool itemIsMenu() const { return m_identity.itemIsMenu; }
    QDBusObjectPath menuPath() const;

public slots:
    // An item that is a menu refuses the call where the host draws its menu
    // itself: Plasma clicks it anyway, whatever ItemIsMenu says, and then
    // shows the menu it read from dbusmenu, placed by the panel. Elsewhere
    // (LXQt, which shows nothing on the refusal) the click is taken and the
    // application drops the menu at its point.
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);
    // A host sends this just before a click's call: the window the click
    // opens may take the keyboard with it (a Wayland activation token).
    Q_SCRIPTABLE void ProvideXdgActivationToken(const QString& token);

signals:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);

    // For the application, not the bus.
    void activated(QPoint at);
    void secondaryActivated(QPoint at);
    void contextMenuRequested(QPoint at);
    void registrationChanged(bool registered);

private:
    void exportMenu();
    void sendToolTip();
    bool isNamedBy(const QString& item) const;
    void setRegistered(bool registered);

    TrayItemIdentity m_identity;
    QPointer<QMenu> m_menu;
    QString m_connectionName;
    QString m_serviceName;
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<DBusMenuExporter> m_exporter;
    QList<DBusImage> m_pixmaps;
    QString m_iconName;
    QString m_iconThemePath;
    QString m_toolTip;
    bool m_titleHidden = false;
    bool m_toolTipUnsent = false;   // changed since the last NewToolTip
    bool m_pictureUnpaired = false; // a NewIcon went out without a NewToolTip after it
    bool m_registered = false;
    quint64 m_registrationCalls = 0;  // a newer call outdates the answer to an older one
    QTimer* m_registerAgain = nullptr;  // running from a drop until the item registers again
    int m_drops = 0;                    // by the current watcher: the first few pauses are short, then they double
};
