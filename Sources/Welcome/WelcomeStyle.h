#pragma once

#include "Theme/ThemeColor.h"

#include <QColor>

// The wizard's own small palette, drawn from the platform's semantic colours
// of the current application palette, so it follows light and dark by itself.
struct WelcomeStyle {
    QColor bg;           // window background
    QColor panel;        // control background
    QColor panelBorder;  // separator
    QColor text;         // label
    QColor muted;        // secondary label
    QColor faint;        // tertiary label
    QColor fill;         // quaternary label at 16 %
    QColor accent;       // accent
    QColor error;        // the system red of the footer's message

    static WelcomeStyle current();
    // A member as a component colour, read when the component paints.
    static ThemeColor color(QColor WelcomeStyle::*member);
};
