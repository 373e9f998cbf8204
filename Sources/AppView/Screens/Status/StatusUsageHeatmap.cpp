/*
 * Stacks the title, the legend, the hour header and the scrolling day rows, all built once from
 * the days and peak passed in. The header sits outside the scroll area, so it stays in place while
 * the days move under it.
 */
#include "AppView/Screens/Status/StatusUsageHeatmap.h"

#include "AppView/Screens/Status/StatusUsageHeatmapDays.h"
#include "AppView/Screens/Status/StatusUsageHourHeader.h"
#include "AppView/ViewModels/Status/StatusUsageHistoryVM.h"
#include "Shared/Localized.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Widgets/ThinScrollBars.h"

#include <QScrollArea>
#include <QVBoxLayout>

StatusUsageHeatmap::StatusUsageHeatmap(const QList<UsageDayDTO>& days, double peak, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new ThemeText(localized("status.usage.heatmap.title", "Token Usage by Day and Hour",
                                              "Title of the usage heatmap"),
                                    themeFont(13), themeColor(&VORNTheme::text)));
    column->addWidget(new ThemeText(
        localized("status.usage.heatmap.note",
                  "00–23 hours · darker green means more tokens · repeated DST hours combine",
                  "Legend of the usage heatmap"),
        themeFont(11), themeColor(&VORNTheme::textSecondary)));

    // Created before the header, which takes it as an argument, and without a parent until
    // setWidget hands it to the scroll area.
    rows = new StatusUsageHeatmapDays(days, peak);
    header = new StatusUsageHourHeader(rows);
    column->addWidget(header);
    scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The wheel scrolls it; as a Tab stop it would take the keys and show nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the rows follow the viewport's width, from which they work out their cell width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(rows);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns automatic background filling on for the widget it is
    // given.
    rows->setAutoFillBackground(false);
    useThinScrollBars(scroll);
    scroll->setFixedHeight(StatusUsageHistoryVM::heatmapHeight(days.size()));
    column->addWidget(scroll);
}
