#pragma once

#include "Net/DTO/UsageDayDTO.h"

#include <QList>
#include <QWidget>

#include <optional>

// The day rows of the usage heatmap, newest day on top: the date, then 24 hour
// cells shaded by their token count against the peak. Hovering a cell shows
// its date, hour and count.
class StatusUsageHeatmapDays : public QWidget {
    Q_OBJECT
public:
    static constexpr int dateWidth = 78;
    static constexpr int spacing = 3;
    static constexpr int cellHeight = 14;

    StatusUsageHeatmapDays(const QList<UsageDayDTO>& days, double peak, QWidget* parent = nullptr);

    int dayCount() const { return static_cast<int>(days.size()); }
    // The cell rectangle of hour `hour` of the `row`-th day from the top.
    QRectF cellRect(int row, int hour) const;
    // The day row (from the top) and hour under a point, if a cell is there.
    std::optional<std::pair<int, int>> cellAt(const QPoint& point) const;
    // What the cell under a point says (its tooltip), empty off the cells.
    QString labelAt(const QPoint& point) const;
    // The opacity a cell's fill is drawn with.
    double opacityOf(int row, int hour) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const UsageDayDTO& dayAt(int row) const;

    QList<UsageDayDTO> days;
    double peak;
};
