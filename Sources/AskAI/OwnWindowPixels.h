#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <vector>

// What of this application's windows a screenshot shows, for telling whether
// a compositor still paints them after they were left out. Taken while they
// show: each visible top-level window's own content, read from the X server
// (a compositor keeps every window's content apart from the screen), sampled
// where the screen then showed that content, so a part that another window
// covers counts for nothing. A later screenshot still shows a window when
// nearly all of those samples are there again.
//
// A compositor may also go on drawing a shadow of ours, or fading it out,
// once our own pixels are gone: two screenshots taken a fade's length apart
// tell whether it still does, where our windows and their shadows stood.
class OwnWindowPixels {
public:
    OwnWindowPixels() = default;
    // `screen` is the screenshot taken before the windows went, whose top
    // left corner lies at `origin` of the X screen.
    static OwnWindowPixels take(const QImage& screen, QPoint origin);

    bool showIn(const QImage& screen) const;
    // Whether a shadow or a fade of ours was still going between `earlier`
    // and `later`: where our windows and their shadows stand, the screen grew
    // lighter in places and hardly darker anywhere (a shadow fading out does
    // only that; a picture that moves under our windows, a video, changes
    // both ways and does not hold the capture back).
    bool fadingBetween(const QImage& earlier, const QImage& later) const;

private:
    struct Sample {
        QPoint at;  // in the screenshot
        QRgb colour = 0;
    };
    using Window = std::vector<Sample>;

    static bool shows(const Window& window, const QImage& screen);

    std::vector<Window> m_windows;
    std::vector<QRect> m_shadowed;  // each window with room for its frame and shadow, in the screenshot
};
