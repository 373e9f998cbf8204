#pragma once

#include "AskAI/AskAIPanelPosition.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

// Where the Ask panel goes, as pure functions. Every rectangle and point here
// is in the saved form: global points with y growing upwards from the bottom of
// the primary screen, so a rectangle's top is its larger y and a position is a
// top-left corner. `toQt`/`fromQt` are the one place that converts to Qt's
// y-down coordinates.
namespace AskAIPanelGeometry {

// A rectangle in the y-up form.
struct Rect {
    double x = 0;  // left
    double y = 0;  // bottom
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    // minX <= px < maxX and minY < py <= maxY: the top edge is inside, the bottom is not.
    bool contains(QPointF point) const;

    bool operator==(const Rect&) const = default;
};

struct Screen {
    Rect frame;
    Rect visibleFrame;  // without the panels the desktop reserves
};

struct Placement {
    Rect visibleFrame;
    double width = 0;
    QPointF anchorTop;  // x: left edge, y: top edge

    bool operator==(const Placement&) const = default;
};

constexpr double defaultWidth = 680;
constexpr double minWidth = 480;
constexpr double maxWidth = 1200;

double clampedWidth(double requested, double visibleWidth);
QPointF defaultAnchor(const Rect& visible, double width);
QPointF clampedAnchor(QPointF anchor, const Rect& visible, double width);
// The first screen containing the pointer, else the main one, else the first; -1 without screens.
qsizetype screenUnderPointer(const QList<Screen>& screens, QPointF pointer, qsizetype mainIndex);
// The saved position when a screen holds it, else centred on the screen under the pointer.
std::optional<Placement> placeForShow(const QList<Screen>& screens, QPointF pointer, qsizetype mainIndex,
                                      const std::optional<AskAIPanelPosition>& saved, double savedWidth);
double maxPanelHeight(QPointF anchorTop, const Rect& visible);
// The window's frame: its top on the anchor, growing downwards, its bottom held at the visible bottom.
Rect frame(QPointF anchorTop, double contentHeight, const Rect& visible, double width);
// The width "Reset Width" gives: 680, or less on a narrow screen, never under 480.
double resetWidth(double visibleWidth);

// Between the y-up form and Qt's y-down form, given the primary screen's height.
QRectF toQt(const Rect& rect, double primaryHeight);
Rect fromQt(const QRectF& rect, double primaryHeight);

}
