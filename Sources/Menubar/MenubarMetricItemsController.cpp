/*
 * Keeps a tray icon, a context menu and a popover for each metric that the preferences switch on.
 * sync() does the main work: it compares the preferences with m_entries, drops or creates entries,
 * and redraws an icon when its signature has changed. rebuild() throws the entries away and lets
 * sync() make them anew. Clicks come in through TrayItem::activated or the menu action and end in
 * clicked(), which toggles one popover and closes the others. The one signal connected to sync()
 * here is shadeChanged, so new rates or changed preferences appear when a caller runs it.
 */
#include "Menubar/MenubarMetricItemsController.h"

#include "Menubar/MenubarMetricGlyph.h"
#include "Menubar/MenubarMetricPrefs.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/MetricPopoverView.h"
#include "Menubar/TrayItem.h"
#include "Shared/Localized.h"

#include <QMenu>
#include <QPointer>


// Owns the parts of one tray icon. The item gets only a raw pointer to the menu, so the menu has
// to be kept here.
struct MenubarMetricItemsController::Entry {
    std::unique_ptr<TrayItem> item;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<MenubarPopover> popover;
    // Unset until the first drawing, so a new entry differs from any signature and is drawn by the
    // sync() that made it.
    std::optional<QString> lastSignature;
};

const QList<MenubarMetricItemsController::Spec>& MenubarMetricItemsController::specs()
{
    using Kind = MenubarMetricsStore::Kind;
    // The member pointer picks the flag in EnabledMetrics that switches the kind on. The tag goes
    // into the glyph, the signature and the item's name, and the list order is the order in which
    // sync() creates icons.
    static const QList<Spec> list = {{Kind::live, &EnabledMetrics::live, "LIV"},
                                     {Kind::average, &EnabledMetrics::average, "AVG"},
                                     {Kind::alltime, &EnabledMetrics::alltime, "ALL"}};
    return list;
}

MenubarMetricItemsController::MenubarMetricItemsController(const MenubarMetricsStore& store,
                                                           std::function<void()> openAppearanceSettings,
                                                           std::function<void()> openDashboard, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_openAppearanceSettings(std::move(openAppearanceSettings))
    , m_openDashboard(std::move(openDashboard))
{
}

MenubarMetricItemsController::~MenubarMetricItemsController() = default;

// The handlers set up here capture the kind rather than the entry. clicked() looks the entry up
// again, so a call for a kind that has been dropped meanwhile finds nothing and returns.
std::unique_ptr<MenubarMetricItemsController::Entry> MenubarMetricItemsController::makeEntry(const Spec& spec)
{
    auto entry = std::make_unique<Entry>();
    // Hosts tell the items apart, and remember each one's place, by these.
    entry->item = std::make_unique<TrayItem>(TrayItemIdentity {
        QStringLiteral("vorn.metric.") + MenubarMetricsStore::rawValue(spec.kind), QStringLiteral("Vorn ") + QLatin1String(spec.tag)});
    entry->popover = std::make_unique<MenubarPopover>();
    entry->popover->setAccessibleName(QStringLiteral("Vorn ") + QLatin1String(spec.tag));
    // Hosts that never send a left click still reach the popover.
    entry->menu = std::make_unique<QMenu>();
    const MenubarMetricsStore::Kind kind = spec.kind;
    entry->menu->addAction(localized("menubar.metric.show", "Show %1\u2026").arg(MenubarMetricsStore::displayName(kind)),
                           this, [this, kind] { clicked(kind); });
    entry->item->setContextMenu(entry->menu.get());
    MenubarPopover* popover = entry->popover.get();
    TrayItem* item = entry->item.get();
    // takeClosingClick() forgets the remembered click when asked, so the reason is tested first:
    // an activation other than Trigger does not use it up. The raw pointers are good for as long
    // as the connection, which ends with the item.
    connect(item, &TrayItem::activated, this, [this, kind, popover, item](QSystemTrayIcon::ActivationReason why) {
        // The click that closed the popover, passed on to the panel, does not open it again.
        if (why == QSystemTrayIcon::Trigger && !popover->takeClosingClick(item->anchor()))
            clicked(kind);
    });
    // Queued because sync() may drop the very entry whose item is emitting; a direct call could
    // destroy the sender inside its own signal.
    connect(entry->item.get(), &TrayItem::shadeChanged, this, &MenubarMetricItemsController::sync,
            Qt::QueuedConnection);
    return entry;
}

void MenubarMetricItemsController::sync()
{
    const EnabledMetrics shown = MenubarMetricPrefs::enabledMetrics();
    for (const Spec& spec : specs()) {
        if (!(shown.*spec.shown)) {
            // take() removes the entry from the map but hands over its reference, so the popover
            // can still be hidden before the entry goes.
            if (const std::shared_ptr<Entry> gone = m_entries.take(spec.kind))
                gone->popover->hide();
            continue;
        }
        // For a new kind operator[] inserts a null pointer, which is filled at once; the other
        // methods rely on finding no null entries in the map.
        std::shared_ptr<Entry>& entry = m_entries[spec.kind];
        if (!entry)
            entry = makeEntry(spec);
        const std::optional<MetricRates> rates = m_store.rates(spec.kind);
        // A kind without a reading and a reading without this rate both reach formatTps() as
        // nullopt, so they look the same in the icon.
        const QString p = MenubarMetricGlyph::formatTps(rates ? rates->promptTps : std::nullopt);
        const QString t = MenubarMetricGlyph::formatTps(rates ? rates->generationTps : std::nullopt);
        const TrayShade shade = entry->item->shade();
        // With the texts 12 and 34 the live signature begins LIV|12|34, followed by the shade's
        // part. A rate that moves without changing either text causes no redraw.
        const QString signature =
            QStringList({QLatin1String(spec.tag), p, t}).join(QLatin1Char('|')) + MenubarMetricGlyph::shadeSignature(shade);
        // The tooltip's display name is not in the signature, so a change in its wording alone
        // stops here. rebuild() gets past this, since its new entries have no signature yet.
        if (entry->lastSignature == signature)
            continue;
        const QString tag = QLatin1String(spec.tag);
        entry->item->setIcon(MenubarMetricGlyph::icon(
            [&](int square, qreal dpr) { return MenubarMetricGlyph::image(tag, p, t, dpr, shade, square); }));
        // The square icon shows numbers only; the tooltip carries the whole text.
        entry->item->setToolTip(QStringLiteral("Vorn \u00b7 %1 \u00b7 PP %2 \u00b7 TG %3")
                                    .arg(MenubarMetricsStore::displayName(spec.kind), p, t));
        entry->lastSignature = signature;
        entry->item->show();  // once it has a picture: hosts drop icons shown without one
        ++m_drawCount;
    }
}

void MenubarMetricItemsController::rebuild()
{
    for (const std::shared_ptr<Entry>& entry : std::as_const(m_entries))
        entry->popover->hide();
    // An entry that clicked() is working on survives this, because clicked() holds its own
    // reference until it returns.
    m_entries.clear();
    sync();
    for (const std::shared_ptr<Entry>& entry : std::as_const(m_entries))
        entry->item->show();
}

void MenubarMetricItemsController::closeAllPopovers(std::optional<MenubarMetricsStore::Kind> except)
{
    // An unset `except` equals no key, so the default argument closes every open popover.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it.key() != except && it.value()->popover->isVisible())
            it.value()->popover->hide();
}

void MenubarMetricItemsController::clicked(MenubarMetricsStore::Kind kind)
{
    // The copied pointer keeps the entry alive even if the hook or a closing popover below leads
    // to sync() or rebuild() and the map lets go of it.
    const std::shared_ptr<Entry> entry = m_entries.value(kind);
    if (!entry)
        return;
    if (entry->popover->isVisible()) {
        entry->popover->hide();
        return;
    }
    // Runs only when a popover is about to open, not when the click closes one, and before the
    // other popovers are hidden.
    if (m_willShowPopover)
        m_willShowPopover();
    closeAllPopovers(kind);
    // The view keeps the callbacks built below, so they check through this pointer that the
    // controller still exists.
    const QPointer<MenubarMetricItemsController> self(this);
    // Wraps an action so that the popovers close before it runs. Hiding a popover only schedules
    // its content for deletion, so the view that called is still there when the action starts.
    const auto thenClose = [self](std::function<void()> action) {
        return [self, action] {
            if (!self)
                return;
            self->closeAllPopovers();
            if (action)
                action();
        };
    };
    entry->popover->present(std::make_unique<MetricPopoverView>(kind, m_store, thenClose(m_openAppearanceSettings),
                                                                thenClose(m_openDashboard)),
                            entry->item->anchor());
    // The hover text is silenced only if the popover really came up.
    if (entry->popover->isVisible())
        entry->item->silenceHoverTextWhileShown(*entry->popover);
}

// The pointer stays good until sync() drops the kind or rebuild() replaces the entry, so look it
// up again rather than keep it.
TrayItem* MenubarMetricItemsController::item(MenubarMetricsStore::Kind kind) const
{
    const std::shared_ptr<Entry> entry = m_entries.value(kind);
    return entry ? entry->item.get() : nullptr;
}

MenubarPopover* MenubarMetricItemsController::popover(MenubarMetricsStore::Kind kind) const
{
    const std::shared_ptr<Entry> entry = m_entries.value(kind);
    return entry ? entry->popover.get() : nullptr;
}

// Unset both for a kind without an entry and for an entry not yet drawn.
std::optional<QString> MenubarMetricItemsController::signature(MenubarMetricsStore::Kind kind) const
{
    const std::shared_ptr<Entry> entry = m_entries.value(kind);
    return entry ? entry->lastSignature : std::nullopt;
}
