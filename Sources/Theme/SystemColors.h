#pragma once

#include <QColor>
#include <QPalette>

// The platform's semantic colours that the theme is built from, by their macOS
// names. Where a QPalette role means the same thing, the colour comes from the
// palette; the rest are fixed light and dark shades (see docs/platform.md).
struct SystemColors {
    // The platform's named accent colours, in their light and dark shades.
    enum class Named { green, orange, red, teal, blue, purple };
    static QColor named(Named color, bool dark);

    QColor windowBackground;
    QColor underPageBackground;
    QColor label;
    QColor secondaryLabel;
    QColor tertiaryLabel;
    QColor quaternaryLabel;
    QColor separator;
    QColor controlAccent;
    QColor alternateSelectedControlText;
    QColor unemphasizedSelectedContentBackground;
    QColor control;
    QColor textBackground;
    QColor systemGreen;
    QColor systemOrange;
    QColor systemRed;

    // Dark when the window background is darker than the text drawn on it
    // (Qt 6.4 has no colour-scheme query of its own).
    static bool paletteIsDark(const QPalette& palette);
    static SystemColors fromPalette(const QPalette& palette);
};
