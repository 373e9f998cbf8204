#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

#include <vector>

// What of this application's windows a screenshot shows, for telling whether
// a compositor still paints them after they were left out. Taken while they
// show: each visible top-level window's own content, read from the X server
// (a compositor keeps every window's content apart from the screen), sampled
// where the screen then showed that content, so a part that another window
// covers counts for nothing. A later screenshot still shows a window when
// nearly all of those samples are there again.
class OwnWindowPixels {
public:
    OwnWindowPixels() = default;
    // `screen` is the screenshot taken before the windows went, whose top
    // left corner lies at `origin` of the X screen.
    static OwnWindowPixels take(const QImage& screen, QPoint origin);

    bool showIn(const QImage& screen) const;

private:
    struct Sample {
        QPoint at;  // in the screenshot
        QRgb colour = 0;
    };
    using Window = std::vector<Sample>;

    static bool shows(const Window& window, const QImage& screen);

    std::vector<Window> m_windows;
};
