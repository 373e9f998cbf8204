/*
 * Shows memory use as a progress bar with a text beside it. The poller's changed signal leads to
 * refresh, which sets both from the same two byte counts; a theme change leads to recolor, which
 * touches the bar alone.
 */
#include "AppView/Screens/SystemRamTrailing.h"

#include "AppView/ViewModels/SystemMetricsPoller.h"
#include "Shared/ByteUnits.h"
#include "Shared/CLocaleNumber.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>

#include <algorithm>

SystemRamTrailing::SystemRamTrailing(SystemMetricsPoller& metrics, QWidget* parent)
    : QWidget(parent)
    , metrics(metrics)
    , bar(new ProgressBar(0))
    , label(new ThemeText(QString(), themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary)))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    bar->setFixedWidth(140);
    label->setLines(ThemeText::Lines::single);
    label->setElideMode(Qt::ElideNone);
    label->setAlignment(Qt::AlignRight);
    row->addWidget(bar, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    // The bar is given a finished colour, so it has to be set again on each theme change. The
    // label was given a themeColor instead and is left out of recolor.
    recolor();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &SystemRamTrailing::recolor);
    connect(&metrics, &SystemMetricsPoller::changed, this, &SystemRamTrailing::refresh);
    refresh();
}

QString SystemRamTrailing::text() const
{
    return label->text();
}

// Reads back from the bar, so it reports what the bar holds rather than a fresh sample.
double SystemRamTrailing::fraction() const
{
    return bar->progress();
}

void SystemRamTrailing::refresh()
{
    bar->setProgress(fillFraction(metrics.ramUsedBytes(), metrics.ramTotalBytes()));
    label->setText(labelText(metrics.ramUsedBytes(), metrics.ramTotalBytes()));
    // Runs after setText, because the size hint depends on the new text. The floor of 110 keeps
    // the bar from shifting as short texts change length; a longer text gets the room it needs, as
    // it is not elided.
    label->setMinimumWidth(std::max(110, label->sizeHint().width()));
}

void SystemRamTrailing::recolor()
{
    bar->setColors(QList<QColor>{withOpacity(vornTheme().text, 0.7)});
}

// One missing figure is enough for the dash; a half-known pair is not shown.
QString SystemRamTrailing::labelText(std::optional<quint64> used, std::optional<quint64> total)
{
    if (!used || !total)
        return QStringLiteral("\u2014");
    return cLocaleFixed(gigabytes(*used), 1) + QStringLiteral(" / ") + cLocaleFixed(gigabytes(*total), 1) +
           QStringLiteral(" GB");
}

double SystemRamTrailing::fillFraction(std::optional<quint64> used, std::optional<quint64> total)
{
    // The zero test comes after the presence tests, since total may be dereferenced only when it
    // is set. 8 of 32 gives 0.25.
    if (!used || !total || *total == 0)
        return 0;
    return double(*used) / double(*total);
}
