#pragma once

#include "Menubar/SystemStatKind.h"
#include "Menubar/SystemStatsSnapshot.h"

#include <QWidget>

// The system statistics cards of one snapshot, one under the other with a
// thin rule between two: CPU (efficiency and performance core loads, their
// history, thermal level, load averages, uptime), GPU (load, memory in use,
// history) and Memory (in use of the total, wired / active / compressed /
// free). 270 points wide; shows exactly the values it is given.
class SystemStatsPanelStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 270;

    SystemStatsPanelStack(QList<SystemStatKind> kinds, SystemStatsSnapshot snapshot, double refreshInterval,
                          QWidget* parent = nullptr);

    void setSnapshot(const SystemStatsSnapshot& snapshot, double refreshInterval);
    const QList<SystemStatKind>& kinds() const { return m_kinds; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the cards out, painting them when a painter is given; the height used.
    qreal lay(QPainter* painter) const;

    QList<SystemStatKind> m_kinds;
    SystemStatsSnapshot m_snapshot;
    double m_refreshInterval;
};
