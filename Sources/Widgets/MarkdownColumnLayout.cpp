#include "Widgets/MarkdownColumnLayout.h"

#include <QSpacerItem>
#include <QWidget>

#include <algorithm>
#include <utility>

MarkdownColumnLayout::MarkdownColumnLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

MarkdownColumnLayout::~MarkdownColumnLayout()
{
    qDeleteAll(items);
}

void MarkdownColumnLayout::addSpacing(int height)
{
    addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

void MarkdownColumnLayout::addItem(QLayoutItem* item)
{
    items.append(item);
    invalidate();
}

QLayoutItem* MarkdownColumnLayout::itemAt(int index) const
{
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

QLayoutItem* MarkdownColumnLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    QLayoutItem* item = items.takeAt(index);
    invalidate();
    return item;
}

QLayoutItem* MarkdownColumnLayout::replaceAt(int index, QLayoutItem* item)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    QLayoutItem* old = std::exchange(items[index], item);
    invalidate();
    return old;
}

int MarkdownColumnLayout::heightOf(QLayoutItem* item, int width)
{
    // A spacer counts as empty, yet takes its room; a hidden widget takes none.
    if (QSpacerItem* spacer = item->spacerItem())
        return spacer->sizeHint().height();
    if (item->isEmpty())
        return 0;
    // An item's own hint already keeps to its limits; one that wraps is as tall as its text at the width.
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int MarkdownColumnLayout::heightForWidth(int width) const
{
    for (const auto& [asked, height] : heights)
        if (asked == width)
            return height;
    int height = 0;
    for (QLayoutItem* item : items)
        height += heightOf(item, width);
    constexpr qsizetype kept = 4;
    if (heights.size() == kept)
        heights.removeFirst();
    heights.append({width, height});
    return height;
}

QSize MarkdownColumnLayout::sizeHint() const
{
    if (hint.isValid())
        return hint;
    // Placed, it is as wide and as tall as it is at the width it has: its
    // blocks are laid out at that one, and a hint at the widest block's width
    // would have the widget above (QLayout::totalSizeHint) measure each of
    // them again at that width.
    const QWidget* owner = parentWidget();
    if (owner && owner->testAttribute(Qt::WA_Resized) && owner->width() > 0) {
        hint = QSize(owner->width(), heightForWidth(owner->width()));
        return hint;
    }
    int width = 0;
    for (QLayoutItem* item : items)
        if (!item->isEmpty())
            width = std::max(width, item->sizeHint().width());
    hint = QSize(width, heightForWidth(width));
    return hint;
}

QSize MarkdownColumnLayout::minimumSize() const
{
    if (minimum.isValid())
        return minimum;
    int width = 0;
    for (QLayoutItem* item : items)
        if (!item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    minimum = QSize(width, 0);
    return minimum;
}

void MarkdownColumnLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    int top = rect.top();
    for (QLayoutItem* item : std::as_const(items)) {
        const int height = heightOf(item, rect.width());
        const QRect frame(rect.left(), top, rect.width(), height);
        if (!item->isEmpty())
            place(*item, frame);
        top += height;
    }
}

void MarkdownColumnLayout::place(QLayoutItem& item, const QRect& frame)
{
    QWidget* widget = item.widget();
    // A widget already in its place is left alone: asking it costs less than placing it.
    if (widget && widget->geometry() == frame)
        return;
    // One that may grow to the column's width is given its frame itself: a
    // widget item would first ask it for its size hint, which lays its text
    // out at another width.
    if (widget && (widget->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag)) {
        widget->setGeometry(QRect(frame.topLeft(), frame.size().boundedTo(widget->maximumSize())));
        return;
    }
    item.setGeometry(frame);
}

void MarkdownColumnLayout::invalidate()
{
    heights.clear();
    hint = QSize();
    minimum = QSize();
    QLayout::invalidate();
}
