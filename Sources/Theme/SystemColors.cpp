#include "Theme/SystemColors.h"

#include <cmath>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The control colour as it shows on the window: many desktop palettes give
// buttons the window's own colour, and a control drawn in it on the window
// would not be seen. Such a palette gets white controls on a light window
// (a light grey on one already near white) and a lighter shade of the window
// on a dark one.
QColor controlOn(QColor window, QColor button, bool dark)
{
    constexpr qreal apart = 0.06;
    if (std::abs(button.lightnessF() - window.lightnessF()) >= apart)
        return button;
    if (!dark)
        return window.lightnessF() <= 1 - apart ? QColor(Qt::white) : window.darker(110);
    constexpr qreal towardWhite = 0.15;
    const auto lift = [](int channel) { return channel + int(std::lround(towardWhite * (255 - channel))); };
    return QColor(lift(window.red()), lift(window.green()), lift(window.blue()));
}

}

bool SystemColors::paletteIsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QColor SystemColors::named(Named color, bool dark)
{
    switch (color) {
    case Named::green:
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case Named::orange:
        return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case Named::red:
        return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case Named::teal:
        return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case Named::blue:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case Named::purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    }
    return {};
}

SystemColors SystemColors::fromPalette(const QPalette& palette)
{
    const bool dark = paletteIsDark(palette);
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    SystemColors c;
    c.windowBackground = window;
    // The under-page background sits a step below the window background.
    c.underPageBackground = dark ? window.darker(118) : window.darker(106);
    c.label = withAlpha(text, 0.85);
    c.secondaryLabel = withAlpha(text, dark ? 0.55 : 0.5);
    c.tertiaryLabel = withAlpha(text, 0.25);
    c.quaternaryLabel = withAlpha(text, 0.1);
    c.separator = withAlpha(text, 0.1);
    c.controlAccent = palette.color(QPalette::Highlight);
    c.alternateSelectedControlText = palette.color(QPalette::HighlightedText);
    c.unemphasizedSelectedContentBackground = dark ? QColor(70, 70, 70) : QColor(220, 220, 220);
    c.control = controlOn(window, palette.color(QPalette::Button), dark);
    c.textBackground = palette.color(QPalette::Base);
    c.systemGreen = named(Named::green, dark);
    c.systemOrange = named(Named::orange, dark);
    c.systemRed = named(Named::red, dark);
    return c;
}
