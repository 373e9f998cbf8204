#pragma once

#include "Theme/ThemeColor.h"

#include <QList>

// A status or accent colour drawn as text, straight on the window or a group
// (or on the tint `on` laid over them): moved towards the window text as far
// as it needs to read at 4.5:1 there.
inline ThemeColor readableColor(QColor VORNTheme::*field, QColor VORNTheme::*on = nullptr)
{
    return [field, on](const VORNTheme& theme) {
        return theme.readableOn(theme.*field, on ? QList<QColor> {theme.*on} : QList<QColor> {});
    };
}
