/*
 * Writes text as small bitmaps, one filled square for each inked cell. The shapes sit in a table
 * made at the first lookup; measuring and drawing both move on by a shape's width plus one column.
 * draw is given the right edge, so it measures the text first and then works from left to right.
 */
#include "Menubar/TrayPixelFace.h"

#include <QHash>
#include <QList>
#include <QPainter>

namespace {

// Rows from the top, "#" for ink.
using Shape = QList<const char*>;

// The rows of one shape have to be equally long: only the first is measured, while drawing runs
// each row to its terminator, so a longer one would run into the next character.
const QHash<QChar, Shape>& shapes()
{
    static const QHash<QChar, Shape> table = {
        // A round 0, an 8 with a waist and a 3 open on the left: drawn as
        // boxes, the three share most of their pixels.
        {QLatin1Char('0'), {".#.", "#.#", "#.#", "#.#", "#.#", ".#."}},
        {QLatin1Char('1'), {".#.", "##.", ".#.", ".#.", ".#.", "###"}},
        {QLatin1Char('2'), {"##.", "..#", ".#.", "#..", "#..", "###"}},
        {QLatin1Char('3'), {"##.", "..#", "##.", "..#", "..#", "##."}},
        {QLatin1Char('4'), {"..#", ".##", "#.#", "###", "..#", "..#"}},
        {QLatin1Char('5'), {"###", "#..", "###", "..#", "..#", "###"}},
        {QLatin1Char('6'), {".##", "#..", "##.", "#.#", "#.#", ".#."}},
        {QLatin1Char('7'), {"###", "..#", ".#.", ".#.", ".#.", ".#."}},
        {QLatin1Char('8'), {"###", "#.#", ".#.", "#.#", "#.#", "###"}},
        {QLatin1Char('9'), {".#.", "#.#", "#.#", ".##", "..#", "##."}},
        {QLatin1Char('.'), {".", ".", ".", ".", ".", "#"}},
        {QLatin1Char('k'), {"#..", "#..", "#.#", "##.", "##.", "#.#"}},
        {QChar(0x2013), {"...", "...", "...", "###", "...", "..."}},
        {QLatin1Char('A'), {".#.", "#.#", "###", "#.#", "#.#"}},
        {QLatin1Char('C'), {".##", "#..", "#..", "#..", ".##"}},
        {QLatin1Char('G'), {".##", "#..", "#.#", "#.#", ".##"}},
        {QLatin1Char('I'), {"###", ".#.", ".#.", ".#.", "###"}},
        {QLatin1Char('L'), {"#..", "#..", "#..", "#..", "###"}},
        // Five wide, as three would run its strokes into one another.
        {QLatin1Char('M'), {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
        {QLatin1Char('P'), {"##.", "#.#", "##.", "#..", "#.."}},
        {QLatin1Char('T'), {"###", ".#.", ".#.", ".#.", ".#."}},
        // Five wide: three would be a "0" without its top, or, narrowed sooner, a "Y".
        {QLatin1Char('V'), {"#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    };
    return table;
}

int shapeWidth(const Shape& shape)
{
    // An unknown character yields an empty shape, whose null first row counts as length 0. It
    // still takes the one-pixel gap.
    return int(qstrlen(shape.value(0)));
}

} // namespace

bool TrayPixelFace::covers(const QString& text)
{
    for (const QChar c : text)
        if (!shapes().contains(c))
            return false;
    return true;
}

int TrayPixelFace::width(const QString& text)
{
    int total = 0;
    for (const QChar c : text)
        total += shapeWidth(shapes().value(c)) + 1;
    return text.isEmpty() ? 0 : total - 1;
}

void TrayPixelFace::draw(QPainter& painter, const QString& text, int right, int top, const QColor& color)
{
    // The column `right` itself stays free: "8.5" is 3 + 1 + 1 + 1 + 3 = 9 wide, so with `right`
    // at 20 it spans columns 11 to 19.
    int x = right - width(text);
    for (const QChar c : text) {
        const Shape shape = shapes().value(c);
        // Shapes are aligned at the top, so a five-row capital ends one row above a six-row digit.
        // A cell is one unit of the painter's coordinates, a single pixel only while the painter
        // is unscaled.
        for (int row = 0; row < int(shape.size()); ++row)
            for (int column = 0; shape[row][column] != '\0'; ++column)
                if (shape[row][column] == '#')
                    painter.fillRect(QRect(x + column, top + row, 1, 1), color);
        x += shapeWidth(shape) + 1;
    }
}

QStringList TrayPixelFace::rows(QChar c)
{
    QStringList rows;
    for (const char* row : shapes().value(c))
        rows << QLatin1String(row);
    return rows;
}
