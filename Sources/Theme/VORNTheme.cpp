#include "Theme/VORNTheme.h"

#include <QList>

#include <algorithm>
#include <cmath>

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

// WCAG relative luminance and contrast of opaque colours.
double luminance(const QColor& color)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}



// 4.5:1 with a little room: grounds and inks are rounded to 8 bits when drawn,
// which takes up to a hundredth off the ratio a render shows.
constexpr double readableContrast = 4.55;

bool readsOnAll(const QColor& text, const QList<QColor>& backgrounds)
{
    return std::all_of(backgrounds.begin(), backgrounds.end(),
                       [&](const QColor& background) { return contrastRatio(text, background) >= readableContrast; });
}

// A text colour drawn as a share of the window text: the least share at or
// above its own that reads at 4.5:1 on every background given.
QColor readableShare(QColor text, const QList<QColor>& backgrounds)
{
    while (text.alphaF() < 1 && !readsOnAll(text, backgrounds))
        text.setAlphaF(std::min(1.0f, text.alphaF() + 0.01f));
    return text;
}

QColor mix(const QColor& from, const QColor& to, qreal share)
{
    return QColor::fromRgbF(float(from.redF() * (1 - share) + to.redF() * share),
                            float(from.greenF() * (1 - share) + to.greenF() * share),
                            float(from.blueF() * (1 - share) + to.blueF() * share));
}

// A text colour (a tint, or a translucent note) that misses 4.5:1 on one of
// `backgrounds` (the first is the one it is drawn on): as it shows there,
// moved towards the window text by the least share that reads on every
// background. So a quiet note becomes the grey just past 4.5:1, never the
// window text itself, and stays quieter than the body.
QColor readableTint(const QColor& tint, const QColor& windowText, const QList<QColor>& backgrounds)
{
    if (readsOnAll(tint, backgrounds))
        return tint;
    const QColor shown = laidOver(tint, backgrounds.first());
    constexpr int steps = 200;
    for (int step = 1; step < steps; ++step) {
        const QColor mixed = mix(shown, windowText, qreal(step) / steps);
        if (readsOnAll(mixed, backgrounds))
            return mixed;
    }
    return windowText;
}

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
    // Secondary and tertiary notes stay readable on the window and on a group.
    const QList<QColor> textGrounds {base, laidOver(withOpacity(s.label, k.group), base)};
    t.textSecondary = readableShare(s.secondaryLabel, textGrounds);
    t.textTertiary = readableShare(s.tertiaryLabel, textGrounds);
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
    t.warningText = readableTint(s.systemOrange, QColor(s.label.rgb()),
                                 {laidOver(t.warningBg, base), laidOver(t.warningBg, textGrounds.last())});
    t.successBg = withOpacity(s.systemGreen, k.tint);
    t.successText = readableTint(s.systemGreen, QColor(s.label.rgb()),
                                 {base, textGrounds.last(), laidOver(t.successBg, base), laidOver(t.successBg, textGrounds.last())});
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

QColor VORNTheme::readableOn(const QColor& text, const QColor& fill) const
{
    return readableOn(text, QList<QColor> {fill});
}

QColor VORNTheme::readableOn(const QColor& text, const QList<QColor>& layers) const
{
    QList<QColor> grounds {windowBg, laidOver(groupBg, windowBg)};
    for (QColor& ground : grounds) {
        for (const QColor& layer : layers)
            ground = laidOver(layer, ground);
    }
    return readableTint(text, QColor(this->text.rgb()), grounds);
}

QColor laidOver(const QColor& top, const QColor& under)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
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

double contrastRatio(const QColor& text, const QColor& background)
{
    const double a = luminance(laidOver(text, background)), b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
