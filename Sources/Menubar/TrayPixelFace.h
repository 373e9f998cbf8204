#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QPainter;

// The characters of the tray's glyphs at one device pixel per point: a face
// of whole pixels, three wide (the "V" five). Strokes scaled down to a number about three
// pixels wide blur into grey and their shadows into one another, so "8", "3"
// and "0" read alike on a light panel; these shapes were chosen so that every
// two digits differ by several pixels. Digits, ".", "k" and "–" are six
// pixels high; the capitals of the tags and rows ("A", "G", "I", "L", "P",
// "T", "V") and of the bars' initials ("C", "G", "M") five, with a "V" wide
// enough never to read as a "0" without its top or as a "Y", and an "M" as
// wide. One pixel between characters. Pure functions.
class TrayPixelFace {
public:
    static constexpr int height = 6;
    static constexpr int capitalHeight = 5;

    // Whether every character of `text` is in the face.
    static bool covers(const QString& text);
    // The pixels `text` takes across, from its first ink to its last.
    static int width(const QString& text);
    // `text` ending just left of the pixel column `right`, its top at row `top`.
    static void draw(QPainter& painter, const QString& text, int right, int top, const QColor& color);
    // The rows of `c` from the top, "#" for ink ("." elsewhere); none outside the face.
    static QStringList rows(QChar c);
};
