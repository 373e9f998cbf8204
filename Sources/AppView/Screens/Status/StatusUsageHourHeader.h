#pragma once

#include <QStringList>
#include <QWidget>

class StatusUsageHeatmapDays;

// The hour labels over the heatmap's cells ("00", "03" ... "21"), placed on the
// columns of the day rows below, which may be narrowed by a scroll bar.
class StatusUsageHourHeader : public QWidget {
    Q_OBJECT
public:
    explicit StatusUsageHourHeader(StatusUsageHeatmapDays* rows, QWidget* parent = nullptr);

    // The 24 column texts; the hours that are not a multiple of 3 stay blank.
    static QStringList texts();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StatusUsageHeatmapDays* rows;
};
