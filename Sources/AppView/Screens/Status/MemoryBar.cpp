/*
 * Pairs a progress bar with a text and keeps both in step through setFigures. The text follows the
 * theme by its own theme colour, while the bar holds plain colours that recolor has to set again.
 */
#include "AppView/Screens/Status/MemoryBar.h"

#include "Theme/Components/ProgressBar.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>

#include <algorithm>

MemoryBar::MemoryBar(ThemeColor barColor, QWidget* parent)
    : QWidget(parent)
    , barColor(std::move(barColor))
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
    label->setMinimumWidth(110);
    row->addWidget(bar, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    // The bar gets its first colour here, since the signal connected below only reports later
    // changes.
    recolor();
    // The bar's fill is a plain colour: take the new palette's.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &MemoryBar::recolor);
}

void MemoryBar::setFigures(double fraction, const QString& text)
{
    bar->setProgress(fraction);
    label->setText(text);
    // Measured after the new text is set, so the minimum fits this text. It can shrink again with
    // a shorter one, but not below 110.
    label->setMinimumWidth(std::max(110, label->sizeHint().width()));
}

QString MemoryBar::text() const
{
    return label->text();
}

double MemoryBar::fraction() const
{
    return bar->progress();
}

void MemoryBar::recolor()
{
    // The stored theme colour is a function of the theme: calling it with the current one yields
    // the plain colour.
    bar->setColors(QList<QColor>{barColor(vornTheme())});
}
