/*
 * Wraps caller-built content in a row, rounding the fractional vertical padding because layout
 * margins are whole numbers: 9.5 becomes 10.
 */
#include "Theme/Components/FreeRow.h"

#include <QHBoxLayout>

#include <cmath>

FreeRow::FreeRow(bool isLast, qreal verticalPadding, QWidget* content, QWidget* parent) : RowBase(isLast, parent)
{
    const int padding = static_cast<int>(std::lround(verticalPadding));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, padding, 14, padding);
    line->setSpacing(0);
    line->addWidget(content, 1);
}
