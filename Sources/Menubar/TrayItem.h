#pragma once

#include "Menubar/TrayItemIdentity.h"
#include "Menubar/TrayShade.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

class MenubarPopover;
class QMenu;
class StatusNotifierItem;

// One icon of the application in the desktop's tray. While a StatusNotifier
// host is registered with the session bus's watcher it is our own
// StatusNotifierItem, registered again whenever a watcher takes the name (a
// host that starts late or restarts); otherwise (no watcher, or a watcher
// that no panel draws for) it is a QSystemTrayIcon, which then finds an
// XEmbed tray if there is one. Main thread only.
class TrayItem : public QObject {
    Q_OBJECT
public:
    explicit TrayItem(TrayItemIdentity identity, QObject* parent = nullptr);
    ~TrayItem() override;

    const TrayItemIdentity& identity() const { return m_identity; }
    // A symbolic icon by name beside the picture goes over the StatusNotifier bus only (see StatusNotifierItem).
    void setIcon(const QIcon& icon, const QString& name = {}, const QString& themePath = {});
    QIcon icon() const { return m_icon; }
    void setToolTip(const QString& text);
    QString toolTip() const { return m_toolTip; }
    // While `popover` shows, the item has no tooltip and no title (which some
    // hosts show in place of an empty tooltip): a host's tooltip would cover
    // the popover's top and, as the popover's grab hides the pointer's
    // leaving from the panel, stay on screen stale after it closed.
    void silenceHoverTextWhileShown(MenubarPopover& popover);
    // Not owned; another may take its place at any time, the item staying on the tray.
    void setContextMenu(QMenu* menu);

    void show();
    void hide();
    bool isVisible() const { return m_visible; }
    // Takes the item off the tray and puts a new one in its place.
    void recreate();
    // Takes every item of the process off the tray for good, at once: the
    // application is quitting, and an icon left while it reaps its server
    // would answer nothing. Items made afterwards are not affected.
    static void leaveTrayForQuit();

    // Whether the item goes over the StatusNotifier bus (else the fallback icon).
    bool usesStatusNotifier() const { return m_item != nullptr; }
    // Over the bus: the watcher accepted the item and has not dropped it since.
    bool isRegistered() const;
    std::optional<QString> serviceName() const;
    // The icon's place on screen where the tray tells it; empty otherwise.
    QRect geometry() const;
    // What a popover for a click on the item opens by: the icon's geometry,
    // else the point the host's last click on it gave (where the host would
    // put a pop-up of its own, by the panel's edge); empty when neither is known.
    QRect anchor() const;
    // The panel's shade where the tray that shows the item tells it (an
    // XEmbed tray that publishes its colours); unknown over the bus.
    TrayShade shade() const;

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // Where the item shows may have changed: the watcher took or dropped it,
    // it moved between the bus and the fallback, or an XEmbed tray came for the fallback.
    void registrationChanged();
    // shade() changed: the item's pictures are to be drawn again in the new ink.
    void shadeChanged();

private:
    static QList<TrayItem*>& liveItems();
    void build();
    void buildStatusNotifierItem();
    void buildFallback();
    void watcherAppeared();
    void trayAnnounced();
    void fallbackActivated(QSystemTrayIcon::ActivationReason reason);
    void followHost();
    void clickedAt(QPoint at);
    void popUpMenu(QPoint at);
    QString shownToolTip() const { return m_hoverTextSilenced ? QString() : m_toolTip; }
    void setHoverTextSilenced(bool silenced);
    void noteShade();

    TrayItemIdentity m_identity;
    QIcon m_icon;
    QString m_iconName;
    QString m_iconThemePath;
    QString m_toolTip;
    bool m_hoverTextSilenced = false;
    QPointer<QMenu> m_menu;
    std::optional<QPoint> m_clickPoint;  // from the host's last click, where it gave one
    bool m_visible = false;
    bool m_leftForQuit = false;  // shown no more
    TrayShade m_shade = TrayShade::unknown;  // as last announced
    std::unique_ptr<StatusNotifierItem> m_item;
    std::unique_ptr<QSystemTrayIcon> m_fallback;
};
