#pragma once

#include "Menubar/EnabledMetrics.h"
#include "Menubar/MenubarMetricsStore.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MenubarPopover;
class QMenu;
class TrayItem;

// One tray icon per throughput metric the user switched on (live activity,
// session average, all-time average), each showing its rate glyph and opening
// its popover on a click (or from its context menu on hosts that send no
// clicks). A glyph is redrawn only when its text changes; at most one
// popover is open at a time. Main thread only.
class MenubarMetricItemsController : public QObject {
    Q_OBJECT
public:
    struct Spec {
        MenubarMetricsStore::Kind kind;
        bool EnabledMetrics::*shown;
        const char* tag;
    };
    static const QList<Spec>& specs();

    MenubarMetricItemsController(const MenubarMetricsStore& store, std::function<void()> openAppearanceSettings,
                                 std::function<void()> openDashboard, QObject* parent = nullptr);
    ~MenubarMetricItemsController() override;

    void sync();
    void rebuild();
    void closeAllPopovers(std::optional<MenubarMetricsStore::Kind> except = std::nullopt);
    // The item's click: opens its popover, or closes it when it is open.
    void clicked(MenubarMetricsStore::Kind kind);
    void setWillShowPopover(std::function<void()> action) { m_willShowPopover = std::move(action); }

    TrayItem* item(MenubarMetricsStore::Kind kind) const;
    MenubarPopover* popover(MenubarMetricsStore::Kind kind) const;
    std::optional<QString> signature(MenubarMetricsStore::Kind kind) const;
    // How many glyphs were drawn into items so far.
    int drawCount() const { return m_drawCount; }

private:
    struct Entry;
    std::unique_ptr<Entry> makeEntry(const Spec& spec);

    const MenubarMetricsStore& m_store;
    std::function<void()> m_openAppearanceSettings;
    std::function<void()> m_openDashboard;
    std::function<void()> m_willShowPopover;
    QMap<MenubarMetricsStore::Kind, std::shared_ptr<Entry>> m_entries;
    int m_drawCount = 0;
};
