#pragma once

#include "Net/DTO/UsageDayDTO.h"

#include <QList>
#include <QWidget>

class QScrollArea;
class StatusUsageHeatmapDays;
class StatusUsageHourHeader;

// Token usage by day and hour: a title, a legend, the hour header (every third
// hour labelled) and the day rows in a scrolling area at most 220 points high.
class StatusUsageHeatmap : public QWidget {
    Q_OBJECT
public:
    StatusUsageHeatmap(const QList<UsageDayDTO>& days, double peak, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return scroll; }
    StatusUsageHeatmapDays* dayRows() const { return rows; }

private:
    QScrollArea* scroll;
    StatusUsageHeatmapDays* rows;
    StatusUsageHourHeader* header;
};
