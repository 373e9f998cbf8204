#include "Menubar/TrayItem.h"

#include "Menubar/MenubarPopover.h"
#include "Menubar/StatusNotifierItem.h"
#include "Menubar/StatusNotifierWatch.h"
#include "Menubar/X11ClickReplay.h"
#include "Menubar/XEmbedTrayColors.h"

#include <QCursor>
#include <QMenu>

TrayItem::TrayItem(TrayItemIdentity identity, QObject* parent)
    : QObject(parent)
    , m_identity(std::move(identity))
{
    liveItems().append(this);
    StatusNotifierWatch& watch = StatusNotifierWatch::shared();
    connect(&watch, &StatusNotifierWatch::watcherAppeared, this, &TrayItem::watcherAppeared);
    connect(&watch, &StatusNotifierWatch::watcherVanished, this, [this] {
        if (m_item)
            m_item->forgetRegistration();
    });
    connect(&watch, &StatusNotifierWatch::hostChanged, this, &TrayItem::followHost);
    connect(&watch, &StatusNotifierWatch::itemUnregistered, this, [this](const QString& item) {
        if (m_item)
            m_item->watcherDropped(item);
    });
}

TrayItem::~TrayItem()
{
    liveItems().removeOne(this);
}

QList<TrayItem*>& TrayItem::liveItems()
{
    static QList<TrayItem*> items;
    return items;
}

void TrayItem::leaveTrayForQuit()
{
    for (TrayItem* item : liveItems()) {
        item->m_leftForQuit = true;
        item->hide();
    }
}

void TrayItem::setIcon(const QIcon& icon, const QString& name, const QString& themePath)
{
    m_icon = icon;
    m_iconName = name;
    m_iconThemePath = themePath;
    if (m_item)
        m_item->setIcon(icon, name, themePath);
    if (m_fallback)
        m_fallback->setIcon(icon);
}

void TrayItem::setToolTip(const QString& text)
{
    m_toolTip = text;
    if (m_hoverTextSilenced)
        return;
    if (m_item)
        m_item->setToolTip(text);
    if (m_fallback)
        m_fallback->setToolTip(text);
}

void TrayItem::silenceHoverTextWhileShown(MenubarPopover& popover)
{
    setHoverTextSilenced(true);
    connect(&popover, &MenubarPopover::closed, this, [this] { setHoverTextSilenced(false); },
            Qt::SingleShotConnection);
}

void TrayItem::setHoverTextSilenced(bool silenced)
{
    if (silenced == m_hoverTextSilenced)
        return;
    m_hoverTextSilenced = silenced;
    if (m_item) {
        m_item->setTitleHidden(silenced);
        m_item->showToolTipNow(shownToolTip());
    }
    if (m_fallback)
        m_fallback->setToolTip(shownToolTip());
}

void TrayItem::setContextMenu(QMenu* menu)
{
    m_menu = menu;
    // The item stays where it is: only its menu changes.
    if (m_item)
        m_item->setMenu(menu);
    if (m_fallback)
        m_fallback->setContextMenu(menu);
}

void TrayItem::show()
{
    if (m_visible || m_leftForQuit)
        return;
    m_visible = true;
    build();
}

void TrayItem::hide()
{
    m_visible = false;
    m_item.reset();
    m_fallback.reset();
    noteShade();
    emit registrationChanged();
}

void TrayItem::recreate()
{
    m_item.reset();
    m_fallback.reset();
    if (m_visible)
        build();
    else
        noteShade();
    emit registrationChanged();
}

bool TrayItem::isRegistered() const
{
    return m_item && m_item->isRegistered();
}

std::optional<QString> TrayItem::serviceName() const
{
    return m_item ? std::optional(m_item->serviceName()) : std::nullopt;
}

QRect TrayItem::geometry() const
{
    return m_fallback ? m_fallback->geometry() : QRect();
}

QRect TrayItem::anchor() const
{
    if (const QRect icon = geometry(); icon.isValid())
        return icon;
    return m_clickPoint ? QRect(*m_clickPoint, QSize(1, 1)) : QRect();
}

void TrayItem::clickedAt(QPoint at)
{
    // (0, 0) is what hosts send that know no place.
    if (!at.isNull())
        m_clickPoint = at;
    emit activated(QSystemTrayIcon::Trigger);
}

TrayShade TrayItem::shade() const
{
    // A StatusNotifier host draws on a panel it does not describe, even where
    // its panel's XEmbed tray publishes colours.
    return m_fallback ? XEmbedTrayColors::shared().shade() : TrayShade::unknown;
}

void TrayItem::noteShade()
{
    if (shade() == m_shade)
        return;
    m_shade = shade();
    emit shadeChanged();
}

void TrayItem::build()
{
    const StatusNotifierWatch& watch = StatusNotifierWatch::shared();
    // Until the watcher has said whether a host draws its items nothing is
    // made: a fallback made meanwhile would show twice where both trays run.
    if (watch.hostKnown()) {
        // A watcher with no host shows nothing: the fallback may still find an XEmbed tray.
        if (watch.hasHost())
            buildStatusNotifierItem();
        else
            buildFallback();
    }
    noteShade();
}

void TrayItem::followHost()
{
    const StatusNotifierWatch& watch = StatusNotifierWatch::shared();
    if (!m_visible || !watch.hostKnown())
        return;
    const bool built = m_item || m_fallback;
    if (built && watch.hasHost() == usesStatusNotifier())
        return;
    m_item.reset();
    m_fallback.reset();
    build();
    emit registrationChanged();
}

void TrayItem::buildStatusNotifierItem()
{
    m_item = std::make_unique<StatusNotifierItem>(m_identity, m_menu.data());
    m_item->setIcon(m_icon, m_iconName, m_iconThemePath);
    m_item->setToolTip(shownToolTip());
    m_item->setTitleHidden(m_hoverTextSilenced);
    connect(m_item.get(), &StatusNotifierItem::activated, this, &TrayItem::clickedAt);
    connect(m_item.get(), &StatusNotifierItem::secondaryActivated, this,
            [this] { emit activated(QSystemTrayIcon::MiddleClick); });
    connect(m_item.get(), &StatusNotifierItem::contextMenuRequested, this, &TrayItem::popUpMenu);
    connect(m_item.get(), &StatusNotifierItem::registrationChanged, this, &TrayItem::registrationChanged);
    m_item->publish();
}

void TrayItem::buildFallback()
{
    m_fallback = std::make_unique<QSystemTrayIcon>();
    m_fallback->setObjectName(m_identity.id);
    m_fallback->setIcon(m_icon);
    m_fallback->setToolTip(shownToolTip());
    m_fallback->setContextMenu(m_menu.data());
    connect(m_fallback.get(), &QSystemTrayIcon::activated, this, &TrayItem::fallbackActivated);
    // The tray's colours are followed only while an item is in an XEmbed tray.
    connect(&XEmbedTrayColors::shared(), &XEmbedTrayColors::changed, this, &TrayItem::noteShade,
            Qt::UniqueConnection);
    // A tray that comes now takes the icon in: it shows from then on.
    connect(&XEmbedTrayColors::shared(), &XEmbedTrayColors::trayAnnounced, this, &TrayItem::trayAnnounced,
            Qt::UniqueConnection);
    m_fallback->show();
}

void TrayItem::fallbackActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The click a closing popover passed on reaches the icon as the second
    // click of a double click: it is the one click the user made on the icon.
    if (X11ClickReplay::takeClick() && reason == QSystemTrayIcon::DoubleClick)
        reason = QSystemTrayIcon::Trigger;
    emit activated(reason);
}

void TrayItem::trayAnnounced()
{
    if (m_fallback)
        emit registrationChanged();
}

void TrayItem::watcherAppeared()
{
    // A new watcher knows no items; whether it has a host is asked meanwhile (followHost).
    if (m_visible && m_item)
        m_item->registerWithWatcher();
}

void TrayItem::popUpMenu(QPoint at)
{
    // Hosts that do not read the exported menu ask for it to be drawn here.
    if (m_menu)
        m_menu->popup(at.isNull() ? QCursor::pos() : at);
}
