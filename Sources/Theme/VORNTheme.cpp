#include "Theme/VORNTheme.h"

namespace {

// Tint strengths and base background that tell the two palettes apart.
struct PaletteStrengths {
    bool isDark;
    qreal group;
    qreal accentSoft;
    qreal controlHover;
    qreal code;
    qreal tint;
    qreal highlightTop;
    qreal shadow;
};

VORNTheme build(const SystemColors& s, const QColor& base, const PaletteStrengths& k)
{
    VORNTheme t;
    t.isDark = k.isDark;
    t.windowBg = base;
    t.sidebarBg = base;
    t.sidebarBorder = s.separator;
    t.contentBg = base;
    t.toolbarBg = base;
    t.toolbarBorder = s.separator;
    t.groupBg = withOpacity(s.label, k.group);
    t.groupBorder = s.separator;
    t.rowSep = s.separator;
    t.separator = s.separator;
    t.text = s.label;
    t.textSecondary = s.secondaryLabel;
    t.textTertiary = s.tertiaryLabel;
    t.accent = s.controlAccent;
    t.accentSoft = withOpacity(s.controlAccent, k.accentSoft);
    t.accentText = s.alternateSelectedControlText;
    t.selBg = s.unemphasizedSelectedContentBackground;
    t.hoverBg = s.quaternaryLabel;
    t.controlBg = s.control;
    t.controlBgHover = withOpacity(s.control, k.controlHover);
    t.glassBg = withOpacity(base, 0.7);
    t.glassBgStrong = withOpacity(s.label, k.group);
    t.inputBg = s.textBackground;
    t.inputBorder = s.separator;
    t.inputBorderFocus = s.controlAccent;
    t.greenDot = s.systemGreen;
    t.amberDot = s.systemOrange;
    t.redDot = s.systemRed;
    t.blueDot = s.controlAccent;
    t.codeBg = withOpacity(s.label, k.code);
    t.warningBg = withOpacity(s.systemOrange, k.tint);
    t.warningText = s.systemOrange;
    t.successBg = withOpacity(s.systemGreen, k.tint);
    t.successText = s.systemGreen;
    t.desktopWashTopLeft = Qt::transparent;
    t.desktopWashBottomRight = Qt::transparent;
    t.desktopWashBase = base;
    t.placeholder = s.tertiaryLabel;
    t.cornerRadius = 14;
    t.rowRadius = 10;
    t.groupHighlightTopOpacity = k.highlightTop;
    t.groupShadowOpacity = k.shadow;
    return t;
}

}

QColor withOpacity(QColor color, qreal factor)
{
    color.setAlphaF(color.alphaF() * factor);
    return color;
}

VORNTheme VORNTheme::light(const SystemColors& system)
{
    return build(system, system.windowBackground, {false, 0.035, 0.16, 0.92, 0.05, 0.16, 0.35, 0.06});
}

VORNTheme VORNTheme::dark(const SystemColors& system)
{
    return build(system, system.underPageBackground, {true, 0.03, 0.22, 0.85, 0.07, 0.18, 0.08, 0.08});
}

QColor VORNTheme::enhancedReadabilityRed(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(239, 91, 84) : QColor(217, 45, 32);
}

VORNTheme VORNTheme::resolved(ColorScheme scheme, bool enhancedReadability, const SystemColors& system)
{
    VORNTheme theme = scheme == ColorScheme::dark ? dark(system) : light(system);
    if (!enhancedReadability)
        return theme;
    theme.placeholder = theme.textSecondary;
    theme.textSecondary = theme.text;
    theme.textTertiary = theme.text;
    theme.redDot = enhancedReadabilityRed(scheme);
    theme.warningText = theme.redDot;
    return theme;
}
