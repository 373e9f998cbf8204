/*
 * Keeps one tray item whose bars show the enabled system figures, and a popover with their cards.
 * Everything is drawn from m_lastSnapshot: sync() refreshes open cards, makes or removes the item
 * to match the preferences, and redraws the picture only when its signature changed. A click on
 * the item or its menu entry toggles the popover. The item and its menu come and go together,
 * while the popover and the drawn pictures outlive them.
 */
#include "Menubar/SystemMenubarItemsController.h"

#include "Menubar/MenubarMetricPrefs.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/StatsFormat.h"
#include "Menubar/SystemStatsPanelStack.h"
#include "Menubar/TrayItem.h"
#include "Shared/Localized.h"

#include <QMenu>

SystemMenubarItemsController::SystemMenubarItemsController(QObject* parent)
    : QObject(parent)
    , m_popover(std::make_unique<MenubarPopover>())
{
    m_popover->setAccessibleName(QStringLiteral("Vorn system stats"));
}

SystemMenubarItemsController::~SystemMenubarItemsController() = default;

// The order here is the order of the bars, of the tooltip's parts and of the kinds handed to the
// cards.
QList<SystemStatKind> SystemMenubarItemsController::enabledKinds()
{
    const EnabledSystemItems items = MenubarMetricPrefs::enabledSystemItems();
    QList<SystemStatKind> kinds;
    if (items.cpu)
        kinds << SystemStatKind::cpu;
    if (items.gpu)
        kinds << SystemStatKind::gpu;
    if (items.memory)
        kinds << SystemStatKind::memory;
    return kinds;
}

QList<MenubarMetricGlyph::Segment> SystemMenubarItemsController::segments(const QList<SystemStatKind>& kinds,
                                                                          const SystemStatsSnapshot& snapshot)
{
    QList<MenubarMetricGlyph::Segment> list;
    for (SystemStatKind kind : kinds) {
        switch (kind) {
        case SystemStatKind::cpu: list.append({QStringLiteral("CPU"), snapshot.cpuTotalUsage}); break;
        case SystemStatKind::gpu: list.append({QStringLiteral("GPU"), snapshot.gpuUsage}); break;
        case SystemStatKind::memory: list.append({QStringLiteral("MEM"), snapshot.memoryFraction()}); break;
        }
    }
    return list;
}

// Reads like "Vorn · CPU 42% · MEM 61%"; a segment without a reading shows a dash.
QString SystemMenubarItemsController::toolTip(const QList<MenubarMetricGlyph::Segment>& segments)
{
    QStringList parts;
    for (const MenubarMetricGlyph::Segment& segment : segments)
        parts << segment.tag + QLatin1Char(' ') + StatsFormat::percent(segment.fraction);
    return QStringLiteral("Vorn \u00b7 ") + parts.join(QStringLiteral(" \u00b7 "));
}

// Needs m_item, whose shade it draws with.
QIcon SystemMenubarItemsController::barsIcon(const QList<MenubarMetricGlyph::Segment>& glyph, const QString& signature)
{
    // A jittery load moves a bar back and forth between a few levels: each
    // picture is drawn once. The bars have few levels, so the pictures are few.
    constexpr qsizetype kMostPictures = 64;
    // The shade is not added because sync() already made the signature with it; the pixel ratio
    // is, so a picture drawn for another screen scale is not reused.
    const QString key = signature + QLatin1Char('@') + QString::number(MenubarMetricGlyph::iconPixelRatio());
    if (const auto drawn = m_drawnIcons.constFind(key); drawn != m_drawnIcons.cend())
        return *drawn;
    // A full cache is emptied whole: the 65th distinct picture starts it afresh.
    if (m_drawnIcons.size() >= kMostPictures)
        m_drawnIcons.clear();
    const TrayShade shade = m_item->shade();
    const QIcon icon =
        MenubarMetricGlyph::icon([&](int square, qreal dpr) { return MenubarMetricGlyph::barsImage(glyph, dpr, shade, square); });
    m_drawnIcons.insert(key, icon);
    return icon;
}

void SystemMenubarItemsController::makeItem()
{
    m_item = std::make_unique<TrayItem>(TrayItemIdentity {QStringLiteral("vorn.system.combined"),
                                                          QStringLiteral("Vorn system stats")});
    m_menu = std::make_unique<QMenu>();
    m_menu->addAction(localized("menubar.system.show", "Show System Stats\u2026"), this, [this] { clicked(); });
    m_item->setContextMenu(m_menu.get());
    connect(m_item.get(), &TrayItem::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        // The click that closed the popover, passed on to the panel, does not open it again.
        if (why == QSystemTrayIcon::Trigger && !m_popover->takeClosingClick(m_item->anchor()))
            clicked();
    });
    // Queued because sync() may destroy the item, which must not happen while the item is still
    // emitting this signal.
    connect(m_item.get(), &TrayItem::shadeChanged, this, &SystemMenubarItemsController::sync, Qt::QueuedConnection);
    // An empty signature equals no text, so the next sync() gives the new item its picture.
    m_lastSignature.reset();
}

void SystemMenubarItemsController::tearDownItem()
{
    if (!m_item)
        return;
    // Runs only when there was an item; cards shown without one stay open.
    closePopover();
    // The item goes before the menu it was handed as a plain pointer.
    m_item.reset();
    m_menu.reset();
    m_lastSignature.reset();
}

void SystemMenubarItemsController::sync()
{
    const QList<SystemStatKind> kinds = enabledKinds();
    // Null when the popover is closed or holds something other than the cards.
    auto* stack = m_popover->isVisible() ? qobject_cast<SystemStatsPanelStack*>(m_popover->content()) : nullptr;
    // Done before the signature check below, since the cards' figures can change while the bars
    // look the same.
    if (stack)
        stack->setSnapshot(m_lastSnapshot, MenubarMetricPrefs::refreshInterval());
    if (kinds.isEmpty()) {
        if (m_item)
            tearDownItem();
        return;
    }
    if (!m_item)
        makeItem();
    const QList<MenubarMetricGlyph::Segment> glyph = segments(kinds, m_lastSnapshot);
    const QString signature = MenubarMetricGlyph::barsSignature(glyph, m_item->shade());
    // The tooltip waits too: its figures move on only together with the picture.
    if (signature == m_lastSignature)
        return;
    m_item->setIcon(barsIcon(glyph, signature));
    m_item->setToolTip(toolTip(glyph));
    m_lastSignature = signature;
    m_item->show();  // once it has a picture: hosts drop icons shown without one
    ++m_drawCount;
}

// Starts over with a new item, or none if no kind is enabled any more; an open popover closes with
// the old item.
void SystemMenubarItemsController::rebuild()
{
    tearDownItem();
    sync();
    if (m_item)
        m_item->show();
}

// The menu entry comes here directly, so it also closes an open popover.
void SystemMenubarItemsController::clicked()
{
    if (!m_item)
        return;
    if (m_popover->isVisible()) {
        closePopover();
        return;
    }
    showCards(enabledKinds(), m_item->anchor());
}

void SystemMenubarItemsController::showCards(const QList<SystemStatKind>& kinds, const QRect& anchor)
{
    // The callback runs before the old cards are hidden and the new ones are built.
    if (m_willShowPopover)
        m_willShowPopover();
    m_popover->hide();
    // The new cards start from the last snapshot, so they have figures before the next sync(),
    // which then finds them as the popover's content.
    m_popover->present(std::make_unique<SystemStatsPanelStack>(kinds, m_lastSnapshot,
                                                               MenubarMetricPrefs::refreshInterval()),
                       anchor);
    // Cards can be shown without an item, and the popover may not be visible even after present().
    if (m_item && m_popover->isVisible())
        m_item->silenceHoverTextWhileShown(*m_popover);
}

void SystemMenubarItemsController::closePopover()
{
    if (m_popover->isVisible())
        m_popover->hide();
}
