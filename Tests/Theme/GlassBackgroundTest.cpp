#include "Appearance.h"

#include "Theme/Components/GlassBackground.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <optional>

#include <gtest/gtest.h>

namespace {

QImage clearPicture(const QSize& size, qreal ratio)
{
    QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    return picture;
}

// What the panel shows when `region` of it is painted again over what a whole
// paint left, the region first cleared (so that what it left there cannot pass
// for what the repaint gives).
QImage repainted(GlassBackground& glass, const QImage& whole, const QRegion& region)
{
    QImage picture = whole;
    {
        QPainter clearing(&picture);
        clearing.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& part : region)
            clearing.fillRect(part, Qt::transparent);
    }
    // The region's corner lands at the offset given.
    glass.render(&picture, region.boundingRect().topLeft(), region);
    return picture;
}

}

// A part of the panel painted again, as its content repaints it, shows pixel
// for pixel what painting the whole panel shows there: inside the shape, on
// its straight edges, at its corners, in both appearances, translucent and
// opaque, with a tint, on a screen of ordinary and of double pixel density.
TEST(GlassBackground, APartPaintedAgainShowsWhatTheWholePanelShows)
{
    GlassBackground glass(GlassStrength::regular, 16, QColor(40, 120, 220, 60));
    glass.resize(240, 160);
    glass.show();
    const std::pair<const char*, QRegion> parts[] = {
        {"inside", QRegion(40, 30, 120, 90)},
        {"two parts inside", QRegion(30, 40, 50, 20) | QRegion(100, 90, 60, 30)},
        {"a line's height across the middle", QRegion(2, 70, 236, 14)},
        {"up to the top edge", QRegion(60, 0, 100, 20)},
        {"on the left edge", QRegion(0, 60, 10, 40)},
        {"a corner", QRegion(0, 0, 30, 30)},
        {"by a corner, in from its sides", QRegion(3, 3, 14, 14)},
        {"the whole bottom row", QRegion(0, 150, 240, 10)},
    };
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        const Appearance look(scheme, false);
        for (const bool opaque : {false, true}) {
            glass.setOpaque(opaque);
            for (const qreal ratio : {1.0, 1.5, 2.0}) {
                QImage whole = clearPicture(glass.size(), ratio);
                glass.render(&whole);
                for (const auto& [what, region] : parts)
                    EXPECT_EQ(repainted(glass, whole, region), whole)
                        << what << (scheme == Appearance::Scheme::dark ? ", dark" : ", light")
                        << (opaque ? ", opaque" : ", translucent") << " at " << ratio;
            }
        }
    }
}
