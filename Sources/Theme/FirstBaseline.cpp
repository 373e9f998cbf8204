/*
 * Works out baselines and symbol tops from font metrics and size hints, and lowers a widget on its
 * line through a top margin.
 */
#include "Theme/FirstBaseline.h"

#include "Theme/ThemeText.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QWidget>

#include <cmath>

int firstBaseline(const QWidget* widget)
{
    if (const auto* text = qobject_cast<const ThemeText*>(widget))
        return text->firstBaseline();
    const QFontMetrics metrics(widget->font());
    // Half the spare height lies above the text: hint 30, metrics height 16, ascent 12 give 7 + 12
    // = 19.
    return (widget->sizeHint().height() - metrics.height()) / 2 + metrics.ascent();
}

int symbolTopOnFirstLine(const QFont& font, qreal points)
{
    const QFontMetricsF metrics(font);
    // Negative when the symbol reaches above the ascent.
    return static_cast<int>(std::lround(metrics.ascent() - metrics.capHeight() / 2 - points / 2));
}

void addLowered(QBoxLayout* line, QWidget* widget, int offset, int stretch, Qt::Alignment horizontal)
{
    auto* column = new QVBoxLayout;
    // A negative offset counts as zero: widgets only move down.
    column->setContentsMargins(0, std::max(0, offset), 0, 0);
    column->setSpacing(0);
    column->addWidget(widget, 0, horizontal | Qt::AlignTop);
    column->addStretch(1);
    line->addLayout(column, stretch);
}
