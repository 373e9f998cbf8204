#pragma once

#include "Theme/VORNTheme.h"

#include <functional>

// Which colour of the current theme an element of a component paints with; looked
// up at paint time, so a theme change shows at the next repaint.
using ThemeColor = std::function<QColor(const VORNTheme&)>;

inline ThemeColor themeColor(QColor VORNTheme::*field)
{
    return [field](const VORNTheme& theme) { return theme.*field; };
}

inline ThemeColor fixedColor(const QColor& color)
{
    return [color](const VORNTheme&) { return color; };
}
