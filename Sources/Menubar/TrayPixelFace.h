#pragma once

#include <QColor>
#include <QString>

class QPainter;

// The numbers of the tray's rate glyph at one device pixel per point: a face
// of whole pixels, three wide and six high. Strokes scaled down to a number
// about three pixels wide blur into grey and their shadows into one another,
// so "8", "3" and "0" read alike on a light panel; these shapes were chosen
// so that every two digits differ by several pixels both in the light ink
// (what reads on a dark panel) and in its shadow (what reads on a light one).
// Digits, ".", "k" and "–"; one pixel between characters. Pure functions.
class TrayPixelNumbers {
public:
    static constexpr int height = 6;

    // Whether every character of `text` is in the face.
    static bool covers(const QString& text);
    // The pixels `text` takes across, from its first ink to its last.
    static int width(const QString& text);
    // `text` ending just left of the pixel column `right`, its top at row `top`.
    static void draw(QPainter& painter, const QString& text, int right, int top, const QColor& color);
};
