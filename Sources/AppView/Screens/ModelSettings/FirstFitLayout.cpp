/*
 * Measures and places its items on one line or two. lineSize() is the common measure: the size
 * hints, the fit test and setGeometry() all use it, so the height promised for a width matches
 * what is placed.
 */
#include "AppView/Screens/ModelSettings/FirstFitLayout.h"

#include <QWidget>

#include <algorithm>

FirstFitLayout::FirstFitLayout(int breakAt, int spacing, int lineSpacing, QWidget* parent)
    : QLayout(parent)
    , breakAt(breakAt)
    , gap(spacing)
    , lineGap(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FirstFitLayout::~FirstFitLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop. The layout owns its
    // items.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FirstFitLayout::addItem(QLayoutItem* item)
{
    items.append(item);
    invalidate();
}

QLayoutItem* FirstFitLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    QLayoutItem* item = items.takeAt(index);
    invalidate();
    return item;
}

// Hidden items take neither width nor gap. Shown widths 50, 30 and 20 with a gap of 8 give 50 + 38
// + 28 = 116; a range with nothing shown gives 0 by 0.
QSize FirstFitLayout::lineSize(int from, int to) const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (int index = from; index < to && index < items.size(); ++index) {
        const QLayoutItem* item = items[index];
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (shown++ ? gap : 0);
        height = std::max(height, hint.height());
    }
    return {width, height};
}

bool FirstFitLayout::fitsOneLine(int width) const
{
    return lineSize(0, int(items.size())).width() <= width;
}

int FirstFitLayout::heightForWidth(int width) const
{
    if (fitsOneLine(width))
        return lineSize(0, int(items.size())).height();
    // An empty second line has height 0 and then adds no line gap either.
    const int second = lineSize(breakAt, int(items.size())).height();
    return lineSize(0, breakAt).height() + (second ? lineGap + second : 0);
}

QSize FirstFitLayout::sizeHint() const
{
    return lineSize(0, int(items.size()));
}

// Measures the two-line arrangement, so the width can shrink below that of a single line.
QSize FirstFitLayout::minimumSize() const
{
    const QSize first = lineSize(0, breakAt);
    const QSize second = lineSize(breakAt, int(items.size()));
    return {std::max(first.width(), second.width()), first.height() + (second.height() ? lineGap + second.height() : 0)};
}

void FirstFitLayout::placeLine(int from, int to, QPoint origin, int height)
{
    int x = origin.x();
    for (int index = from; index < to && index < items.size(); ++index) {
        QLayoutItem* item = items[index];
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Centres the item: one 20 tall in a line of 30 starts 5 down.
        item->setGeometry(QRect(QPoint(x, origin.y() + (height - hint.height()) / 2), hint));
        x += hint.width() + gap;
    }
}

void FirstFitLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int all = int(items.size());
    if (fitsOneLine(rect.width())) {
        placeLine(0, all, rect.topLeft(), lineSize(0, all).height());
        return;
    }
    const int firstHeight = lineSize(0, breakAt).height();
    placeLine(0, breakAt, rect.topLeft(), firstHeight);
    placeLine(breakAt, all, rect.topLeft() + QPoint(0, firstHeight + lineGap), lineSize(breakAt, all).height());
}
