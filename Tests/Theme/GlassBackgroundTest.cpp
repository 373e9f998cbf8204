#include "Appearance.h"

#include "Theme/Components/GlassBackground.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// What the panel shows over a clear window, at a screen's pixel ratio.
QImage shownAt(GlassBackground& glass, qreal ratio)
{
    QImage picture(glass.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    glass.render(&picture);
    return picture;
}

// A glass panel whose backdrop can also be painted afresh, straight onto a
// clear picture, as a panel without a kept picture of it would.
class Glass : public GlassBackground {
public:
    Glass() : GlassBackground(GlassStrength::regular, 16, QColor(40, 120, 220, 60)) { resize(240, 160); }

    QImage paintedAfresh(qreal ratio) const
    {
        QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paintBackdrop(painter);
        return picture;
    }
};

struct Change {
    const char* what;
    std::function<void(Glass&, std::optional<Appearance>&)> apply;
};

// The kept picture follows every change that alters the backdrop: what the
// panel shows after each one is, pixel for pixel, what painting it afresh
// gives, on a screen of ordinary and of double pixel density.
TEST(GlassBackground, ShowsWhatPaintingAfreshGivesAfterEachChange)
{
    std::optional<Appearance> look(std::in_place, Appearance::Scheme::light, false);
    Glass glass;
    glass.show();
    const std::vector<Change> changes{
        {"shown", [](Glass&, auto&) {}},
        {"grown", [](Glass& g, auto&) { g.resize(320, 200); }},
        {"dark", [](Glass&, auto& l) { l.reset(); l.emplace(Appearance::Scheme::dark, false); }},
        {"opaque", [](Glass& g, auto&) { g.setOpaque(true); }},
        {"translucent and light", [](Glass& g, auto& l) {
             g.setOpaque(false);
             l.reset();
             l.emplace(Appearance::Scheme::light, false);
         }},
        {"hidden, shrunk and shown", [](Glass& g, auto&) {
             g.hide();
             g.resize(200, 120);
             g.show();
         }},
    };
    for (const Change& change : changes) {
        change.apply(glass, look);
        for (const qreal ratio : {1.0, 2.0})
            EXPECT_EQ(shownAt(glass, ratio), glass.paintedAfresh(ratio)) << change.what << " at " << ratio;
    }
}

}
