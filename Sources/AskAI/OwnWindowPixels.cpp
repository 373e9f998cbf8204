#include "AskAI/OwnWindowPixels.h"

#include "AskAI/OwnWindowsHidden.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"

#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Every fourth pixel across and down is plenty to tell a window from what lies under it.
constexpr int kStep = 4;
constexpr int kTolerance = 8;
// A share of the samples seen again that chance does not give: what lies under a window is seldom that window.
constexpr int kShownPercent = 90;
// Room around a window for the window manager's frame and a compositor's
// shadow (picom's and xcompmgr's reach 27 pixels past the frame).
constexpr int kShadowMargin = 64;
// A fading shadow lightens much of what it covered; a blinking caret under it is not that.
constexpr int kFadingPercent = 1;

int lightness(QRgb colour)
{
    return qGray(colour);
}

bool alike(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kTolerance && std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// The window's own content as the X server keeps it, and where it lies on the X screen.
QImage ownContent(xcb_connection_t* connection, xcb_window_t window, QPoint& at)
{
    X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return {};
    X11Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, X11Keyboard::rootWindow(), 0, 0), nullptr));
    if (!place)
        return {};
    at = QPoint(place->dst_x, place->dst_y);
    X11Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    const int bytes = image ? xcb_get_image_data_length(image.get()) : 0;
    // 24 and 32 bit windows come as 32 bits a pixel; other depths are not told apart.
    if (!image || (image->depth != 24 && image->depth != 32) || bytes < geometry->width * geometry->height * 4)
        return {};
    const QImage::Format format = image->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, geometry->width * 4, format).copy();
}

}

OwnWindowPixels OwnWindowPixels::take(const QImage& screen, QPoint origin)
{
    OwnWindowPixels pixels;
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection)
        return pixels;
    for (QWindow* window : OwnWindowsHidden::shownWindows()) {
        QPoint at;
        const QImage own = ownContent(connection, xcb_window_t(window->winId()), at);
        if (!own.isNull()) {
            const QRect shadowed = QRect(at - origin, own.size()).adjusted(-kShadowMargin, -kShadowMargin,
                                                                          kShadowMargin, kShadowMargin);
            pixels.m_shadowed.push_back(shadowed.intersected(screen.rect()));
        }
        Window samples;
        for (int y = 0; y < own.height(); y += kStep) {
            for (int x = 0; x < own.width(); x += kStep) {
                const QRgb colour = own.pixel(x, y);
                const QPoint onShot = at + QPoint(x, y) - origin;
                // Only what showed: opaque pixels of ours that the screen had.
                if (qAlpha(colour) == 255 && screen.rect().contains(onShot) && alike(screen.pixel(onShot), colour))
                    samples.push_back({onShot, colour});
            }
        }
        if (!samples.empty())
            pixels.m_windows.push_back(std::move(samples));
    }
    return pixels;
}

bool OwnWindowPixels::shows(const Window& window, const QImage& screen)
{
    qsizetype seen = 0;
    for (const Sample& sample : window)
        if (screen.rect().contains(sample.at) && alike(screen.pixel(sample.at), sample.colour))
            ++seen;
    return seen * 100 >= qsizetype(window.size()) * kShownPercent;
}

bool OwnWindowPixels::showIn(const QImage& screen) const
{
    for (const Window& window : m_windows)
        if (shows(window, screen))
            return true;
    return false;
}

bool OwnWindowPixels::fadingBetween(const QImage& earlier, const QImage& later) const
{
    if (earlier.size() != later.size())
        return false;
    qsizetype samples = 0;
    qsizetype lighter = 0;
    qsizetype darker = 0;
    for (const QRect& area : m_shadowed) {
        for (int y = area.top(); y <= area.bottom(); y += kStep) {
            for (int x = area.left(); x <= area.right(); x += kStep) {
                const int change = lightness(later.pixel(x, y)) - lightness(earlier.pixel(x, y));
                ++samples;
                lighter += change > kTolerance ? 1 : 0;
                darker += change < -kTolerance ? 1 : 0;
            }
        }
    }
    return lighter * 100 >= samples * kFadingPercent && lighter > 0 && darker * 10 < lighter;
}
