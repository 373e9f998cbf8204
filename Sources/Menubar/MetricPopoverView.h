#pragma once

#include "Menubar/MenubarMetricsStore.h"

#include <QWidget>

#include <functional>
#include <optional>

class QSpacerItem;
class VORNButton;

// The popover of a metric item: the metric's title, its PP and TG rates, a
// note when the server is off or live figures are missing, sparklines of the
// last 60 readings, and Settings and Dashboard buttons. Follows the store
// while shown; 260 points wide.
class MetricPopoverView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 260;

    MetricPopoverView(MenubarMetricsStore::Kind kind, const MenubarMetricsStore& store,
                      std::function<void()> openSettings, std::function<void()> openDashboard,
                      QWidget* parent = nullptr);

    // "42.3 tk/s", "1235 tk/s", "–".
    static QString popoverTps(std::optional<double> value);
    static std::optional<QString> statusNote(MenubarMetricsStore::Kind kind, const MenubarMetricsStore& store);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int bodyHeight() const;
    void refresh();

    MenubarMetricsStore::Kind m_kind;
    const MenubarMetricsStore& m_store;
    VORNButton* m_dashboard = nullptr;
    QSpacerItem* m_body = nullptr;
};
