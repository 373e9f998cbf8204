#pragma once

#include "Theme/VORNTheme.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>

#include <cmath>

// Panels a tray picture must read on: a light one and a near-black one.
inline QList<QColor> trayTestPanels()
{
    return {QColor(236, 236, 236), QColor(28, 28, 30)};
}

inline double trayLuminance(const QColor& c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// `picture` over `panel`, pixel for pixel.
inline QImage laidOn(const QImage& picture, const QColor& panel)
{
    QImage laid(picture.size(), QImage::Format_ARGB32);
    laid.fill(panel);
    QPainter painter(&laid);
    QImage source = picture;
    source.setDevicePixelRatio(1);
    painter.drawImage(0, 0, source);
    return laid;
}

// The relative luminance of the contrast rule (linear light, 0 to 1).
inline double contrastLuminance(const QColor& c)
{
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// Which pixels of `picture` laid on `panel` stand out from it by at least `ratio`.
inline QList<QList<bool>> standingOut(const QImage& picture, const QColor& panel, double ratio = 3)
{
    const QImage laid = laidOn(picture, panel);
    QList<QList<bool>> out(laid.height(), QList<bool>(laid.width()));
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            out[y][x] = contrastRatio(laid.pixelColor(x, y), panel) >= ratio;
    return out;
}

// How many pixels of `picture` laid on `panel` stand out from it by at least
// `ratio`, in the rows [top, bottom) (all rows when `bottom` is negative).
inline int pixelsStandingOut(const QImage& picture, const QColor& panel, double ratio = 3, int top = 0,
                             int bottom = -1)
{
    const QList<QList<bool>> out = standingOut(picture, panel, ratio);
    int count = 0;
    for (int y = top; y < (bottom < 0 ? int(out.size()) : bottom); ++y)
        count += int(out[y].count(true));
    return count;
}

// How many pixels stand out by `ratio` together with their four neighbours:
// the area the eye reads as solid, not as lines.
inline int solidPixelsStandingOut(const QImage& picture, const QColor& panel, double ratio = 3)
{
    const QList<QList<bool>> out = standingOut(picture, panel, ratio);
    int count = 0;
    for (int y = 1; y + 1 < int(out.size()); ++y)
        for (int x = 1; x + 1 < int(out[y].size()); ++x)
            count += out[y][x] && out[y - 1][x] && out[y + 1][x] && out[y][x - 1] && out[y][x + 1];
    return count;
}

// Which pixels of `picture` laid on `panel`, inside `area`, lie past the
// halfway point in light between the panel and black (a light panel) or white
// (a dark one): the pixels a glance reads as ink.
inline QList<QList<bool>> readsHalfway(const QImage& picture, const QColor& panel, const QRect& area)
{
    const QImage laid = laidOn(picture, panel);
    const double ground = contrastLuminance(panel);
    const bool light = ground > 0.5;
    QList<QList<bool>> reads(area.height(), QList<bool>(area.width()));
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const double l = contrastLuminance(laid.pixelColor(area.left() + x, area.top() + y));
            reads[y][x] = light ? l < ground / 2 : l > (1 + ground) / 2;
        }
    return reads;
}

// How many pixels two readings differ by, at the shift (up to two across, one
// down) that brings them closest.
inline int shiftedDifference(const QList<QList<bool>>& a, const QList<QList<bool>>& b)
{
    const int h = int(a.size()), w = h ? int(a[0].size()) : 0;
    int least = w * h;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int bx = x + dx, by = y + dy;
                    differing += a[y][x] != (bx >= 0 && by >= 0 && bx < w && by < h && b[by][bx]);
                }
            least = std::min(least, differing);
        }
    return least;
}

// Which pixels of `picture`, laid on `panel`, stand out from it clearly (by at
// least 40 % of the luminance range): what the eye reads.
inline QList<QList<bool>> readsOn(const QImage& picture, const QColor& panel)
{
    const QImage laid = laidOn(picture, panel);
    const double ground = trayLuminance(panel);
    QList<QList<bool>> reads(laid.height(), QList<bool>(laid.width()));
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            reads[y][x] = std::abs(trayLuminance(laid.pixelColor(x, y)) - ground) >= 0.4;
    return reads;
}

// The share of a picture's pixels that read on `panel`.
inline double legibleShare(const QImage& picture, const QColor& panel)
{
    int clear = 0;
    for (const QList<bool>& row : readsOn(picture, panel))
        clear += int(row.count(true));
    return double(clear) / double(std::max(1, picture.width() * picture.height()));
}

// How closely what reads on `panel` follows the letters' own shape (the pixels
// of the light ink), allowing for a shift of a pixel either way: the overlap
// of the two over their union, 0 to 1. A stroke smudged into a blot, its
// counters filled, reads as a shape of its own and scores low.
inline double shapeMatch(const QImage& picture, const QColor& panel)
{
    const QList<QList<bool>> reads = readsOn(picture, panel);
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = source.width(), h = source.height();
    const auto letter = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        const QColor c = source.pixelColor(x, y);
        return c.alphaF() >= 0.5 && trayLuminance(c) >= 0.8;
    };
    double best = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            int both = 0, either = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool a = reads[y][x], b = letter(x - dx, y - dy);
                    both += a && b;
                    either += a || b;
                }
            best = std::max(best, either ? double(both) / either : 0);
        }
    return best;
}

// The pictures side by side on each panel, each at twice its size: a sheet to look at.
inline QImage trayPanelSheet(const QList<QImage>& pictures)
{
    int width = 8, height = 8;
    for (const QImage& picture : pictures) {
        width += picture.width() * 2 + 8;
        height = std::max(height, picture.height() * 2 + 16);
    }
    QImage sheet(width, height * int(trayTestPanels().size()), QImage::Format_ARGB32);
    QPainter painter(&sheet);
    int row = 0;
    for (const QColor& panel : trayTestPanels()) {
        painter.fillRect(QRect(0, row * height, width, height), panel);
        int x = 8;
        for (const QImage& picture : pictures) {
            QImage source = picture;
            source.setDevicePixelRatio(1);
            painter.drawImage(QRect(x, row * height + 8, picture.width() * 2, picture.height() * 2), source);
            x += picture.width() * 2 + 8;
        }
        ++row;
    }
    return sheet;
}
