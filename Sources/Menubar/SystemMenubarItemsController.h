#pragma once

#include "Menubar/MenubarMetricGlyph.h"
#include "Menubar/SystemStatKind.h"
#include "Menubar/SystemStatsSnapshot.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MenubarPopover;
class QMenu;
class TrayItem;

// The one tray icon of the system figures the user switched on (CPU, GPU,
// memory): a bar per figure, the percentages in its tooltip, and a popover of
// their cards that follows every new snapshot while it is open. The glyph and
// tooltip change only when a bar would move. Samples nothing itself.
class SystemMenubarItemsController : public QObject {
    Q_OBJECT
public:
    explicit SystemMenubarItemsController(QObject* parent = nullptr);
    ~SystemMenubarItemsController() override;

    void sync();
    void rebuild();
    void clicked();
    // Opens the cards of `kinds` at `anchor` (empty: the pointer), with or without an item.
    void showCards(const QList<SystemStatKind>& kinds, const QRect& anchor);
    void closePopover();
    void setLastSnapshot(const SystemStatsSnapshot& snapshot) { m_lastSnapshot = snapshot; }
    void setWillShowPopover(std::function<void()> action) { m_willShowPopover = std::move(action); }

    static QList<SystemStatKind> enabledKinds();
    static QList<MenubarMetricGlyph::Segment> segments(const QList<SystemStatKind>& kinds,
                                                       const SystemStatsSnapshot& snapshot);
    // "Vorn · CPU 42% · GPU – · MEM 63%".
    static QString toolTip(const QList<MenubarMetricGlyph::Segment>& segments);

    TrayItem* item() const { return m_item.get(); }
    MenubarPopover* popover() const { return m_popover.get(); }
    const std::optional<QString>& signature() const { return m_lastSignature; }
    int drawCount() const { return m_drawCount; }

private:
    QIcon barsIcon(const QList<MenubarMetricGlyph::Segment>& glyph, const QString& signature);
    void makeItem();
    void tearDownItem();

    std::unique_ptr<TrayItem> m_item;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<MenubarPopover> m_popover;
    std::optional<QString> m_lastSignature;
    QHash<QString, QIcon> m_drawnIcons;  // by signature and pixel ratio
    SystemStatsSnapshot m_lastSnapshot;
    std::function<void()> m_willShowPopover;
    int m_drawCount = 0;
};
