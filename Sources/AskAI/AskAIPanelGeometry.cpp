/*
 * Computes the Ask panel's position and size from screen rectangles and saved values, holding no
 * state. `placeForShow` picks a screen, then a width, then a top-left anchor that depends on that
 * width; `maxPanelHeight` and `frame` work from such an anchor. All of it is y-up until the
 * conversions at the end.
 */
#include "AskAI/AskAIPanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace AskAIPanelGeometry {

namespace {

constexpr double screenMargin = 24;
constexpr double minTopAboveBottom = 160;
constexpr double minPanelHeight = 160;
constexpr double heightShare = 0.6;
constexpr double bottomGap = 12;
constexpr double topShare = 0.2;

// The floor of 480 wins on a narrow screen: 1000 visible gives 976, but 400 still gives 480.
double widthLimit(double visibleWidth) { return std::max(minWidth, std::min(maxWidth, visibleWidth - screenMargin)); }

}

// The half-open ranges keep a point on the border of two touching screens from belonging to both.
bool Rect::contains(QPointF point) const
{
    return x <= point.x() && point.x() < maxX() && y < point.y() && point.y() <= maxY();
}

double clampedWidth(double requested, double visibleWidth)
{
    return std::min(widthLimit(visibleWidth), std::max(minWidth, requested));
}

// On a visible area of 1920 x 1080 at the origin, a width of 680 gives x = 960 - 340 = 620 and y =
// 1080 - 216 = 864.
QPointF defaultAnchor(const Rect& visible, double width)
{
    return {visible.midX() - 0.5 * width, visible.maxY() - topShare * visible.height};
}

QPointF clampedAnchor(QPointF anchor, const Rect& visible, double width)
{
    // The upper limits win where a range is empty.
    return {std::min(std::max(anchor.x(), visible.x), visible.maxX() - width),
            std::min(std::max(anchor.y(), visible.y + minTopAboveBottom), visible.maxY())};
}

qsizetype screenUnderPointer(const QList<Screen>& screens, QPointF pointer, qsizetype mainIndex)
{
    for (qsizetype index = 0; index < screens.size(); ++index)
        if (screens[index].frame.contains(pointer))
            return index;
    if (mainIndex >= 0 && mainIndex < screens.size())
        return mainIndex;
    return screens.isEmpty() ? -1 : 0;
}

std::optional<Placement> placeForShow(const QList<Screen>& screens, QPointF pointer, qsizetype mainIndex,
                                      const std::optional<AskAIPanelPosition>& saved, double savedWidth)
{
    qsizetype chosen = -1;
    if (saved) {
        // One point inside the saved top-left corner.
        const QPointF inside(saved->x + 1, saved->y - 1);
        // Searches full frames, so a corner under a reserved desktop panel still finds its screen;
        // the clamp below then moves it into the visible area.
        for (qsizetype index = 0; index < screens.size() && chosen < 0; ++index)
            if (screens[index].frame.contains(inside))
                chosen = index;
    }
    const bool useSaved = chosen >= 0;
    if (!useSaved)
        chosen = screenUnderPointer(screens, pointer, mainIndex);
    if (chosen < 0)
        return std::nullopt;
    Placement placement;
    placement.visibleFrame = screens[chosen].visibleFrame;
    // The saved width applies even when the saved position does not.
    placement.width = clampedWidth(savedWidth, placement.visibleFrame.width);
    placement.anchorTop = useSaved ? clampedAnchor({saved->x, saved->y}, placement.visibleFrame, placement.width)
                                   : defaultAnchor(placement.visibleFrame, placement.width);
    return placement;
}

// With that area and an anchor at 864, the limit is min(648, 852) = 648; at 300 it is 288, and at
// 160 the floor lifts 148 to 160.
double maxPanelHeight(QPointF anchorTop, const Rect& visible)
{
    return std::max(minPanelHeight, std::min(heightShare * visible.height, anchorTop.y() - visible.y - bottomGap));
}

Rect frame(QPointF anchorTop, double contentHeight, const Rect& visible, double width)
{
    const double height = std::ceil(contentHeight);
    // An anchor at 864 and content of 200.2 give height 201 and bottom 663. If the content is
    // taller than the space below the anchor, the bottom stays at the visible edge and the top
    // rises above the anchor.
    return {anchorTop.x(), std::max(visible.y, anchorTop.y() - height), width, height};
}

double resetWidth(double visibleWidth) { return std::min(defaultWidth, widthLimit(visibleWidth)); }

// Qt's y is the distance from the primary screen's top to the rectangle's top: with a height of
// 1080, bottom 663 and height 201 give 216. `fromQt` reverses it: 1080 - 216 - 201 = 663.
QRectF toQt(const Rect& rect, double primaryHeight)
{
    return {rect.x, primaryHeight - rect.maxY(), rect.width, rect.height};
}

Rect fromQt(const QRectF& rect, double primaryHeight)
{
    return {rect.x(), primaryHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

}
