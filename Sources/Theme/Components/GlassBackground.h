#pragma once

#include "Theme/Components/GlassStrength.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

// The translucent backdrop of a floating panel, in a rounded shape with
// continuous corners: an optional tint colour under a material layer (the thick
// material for `strong`), with a hairline edge in the light appearance. The
// panel's content goes into this widget's layout;
// the window itself should be translucent for the desktop to show through.
class GlassBackground : public QWidget {
    Q_OBJECT
public:
    GlassBackground(GlassStrength strength, qreal cornerRadius, std::optional<QColor> tint = std::nullopt,
                    QWidget* parent = nullptr);

    // The material colour for the current theme.
    QColor materialColor() const;
    // Opaque, with square corners: for a window that nothing blends with the
    // desktop. A panel whose parts draw translucent shapes makes them opaque too.
    virtual void setOpaque(bool opaque);
    bool isOpaque() const { return opaque; }
    // The corner radius the backdrop is drawn with now.
    qreal shownRadius() const { return opaque ? 0 : radius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Does a region to paint reach the shape's corners or the hairlines along its edge?
    bool reachesEdge(const QRegion& region) const;

private:
    void paintInside(QPainter& painter) const;

    GlassStrength strength;
    qreal radius;
    std::optional<QColor> tint;
    bool opaque = false;
};
