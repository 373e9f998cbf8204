#pragma once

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

// The share of a picture's pixels that, laid on `panel`, stand out from it
// clearly (by at least 40 % of the luminance range): what the eye reads.
inline double legibleShare(const QImage& picture, const QColor& panel)
{
    QImage laid(picture.size(), QImage::Format_ARGB32);
    laid.fill(panel);
    {
        QPainter painter(&laid);
        QImage source = picture;
        source.setDevicePixelRatio(1);
        painter.drawImage(0, 0, source);
    }
    const auto luminance = [](QColor c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
    const double ground = luminance(panel);
    int clear = 0;
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            if (std::abs(luminance(laid.pixelColor(x, y)) - ground) >= 0.4)
                ++clear;
    return double(clear) / double(std::max(1, laid.width() * laid.height()));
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
