/*
 * Translates the system colours of the application palette into the wizard's own roles, afresh on
 * each call and with nothing cached, so a new palette shows as soon as a colour is next read.
 */
#include "Welcome/WelcomeStyle.h"

#include "Theme/SystemColors.h"

#include <QGuiApplication>

WelcomeStyle WelcomeStyle::current()
{
    const SystemColors system = SystemColors::fromPalette(QGuiApplication::palette());
    WelcomeStyle style;
    style.bg = system.windowBackground;
    style.panel = system.textBackground;
    style.panelBorder = system.separator;
    style.text = system.label;
    style.muted = system.secondaryLabel;
    style.faint = system.tertiaryLabel;
    style.fill = withOpacity(system.quaternaryLabel, 0.16);
    style.accent = system.controlAccent;
    style.error = system.systemRed;
    return style;
}

ThemeColor WelcomeStyle::color(QColor WelcomeStyle::*member)
{
    // Only the member pointer is captured; the theme argument goes unused.
    return [member](const VORNTheme&) { return current().*member; };
}
