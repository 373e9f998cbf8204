#pragma once

#include <QImage>

#include <algorithm>

// A picture of a viewport that shows text has more than one colour: one that
// shows nothing but its background is blank.
inline bool isBlank(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [&](QRgb pixel) { return pixel != background; }))
            return false;
    }
    return true;
}
