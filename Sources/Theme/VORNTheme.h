#pragma once

#include "Theme/SystemColors.h"

#include <QColor>
#include <QList>

enum class ColorScheme { light, dark };

// The one palette of the interface: every themed colour, radius and opacity a
// component draws with. Components read the current value through vornTheme()
// (VORNThemeBinder.h) each time they paint.
struct VORNTheme {
    bool isDark = false;
    QColor windowBg;
    QColor sidebarBg;
    QColor sidebarBorder;
    QColor contentBg;
    QColor toolbarBg;
    QColor toolbarBorder;
    QColor groupBg;
    QColor groupBorder;
    QColor rowSep;
    QColor separator;
    QColor text;
    QColor textSecondary;
    QColor textTertiary;
    QColor accent;
    QColor accentSoft;
    QColor accentText;
    QColor selBg;
    QColor hoverBg;
    QColor controlBg;
    QColor controlBgHover;
    QColor glassBg;
    QColor glassBgStrong;
    QColor inputBg;
    QColor inputBorder;
    QColor inputBorderFocus;
    QColor greenDot;
    QColor amberDot;
    QColor redDot;
    QColor blueDot;
    QColor codeBg;
    QColor warningBg;
    QColor warningText;
    QColor successBg;
    QColor successText;
    QColor desktopWashTopLeft;
    QColor desktopWashBottomRight;
    QColor desktopWashBase;
    // The prompt of an empty text field: its own shade, so that it never reads as
    // a value (enhanced readability raises it less than the texts).
    QColor placeholder;
    qreal cornerRadius = 14;
    qreal rowRadius = 10;
    qreal groupHighlightTopOpacity = 0.35;
    qreal groupShadowOpacity = 0.06;

    // The two palettes over the given system colours (light and dark shades of them).
    static VORNTheme light(const SystemColors& system);
    static VORNTheme dark(const SystemColors& system);
    // The palette for the scheme, with enhanced readability applied on request:
    // all text levels take the primary label colour and the reds a fixed sRGB red;
    // the placeholder rises to the secondary shade only.
    static VORNTheme resolved(ColorScheme scheme, bool enhancedReadability, const SystemColors& system);
    static QColor enhancedReadabilityRed(ColorScheme scheme);

    // `text` drawn on `fill` (a tint laid on the window or on a group) moved
    // towards the window text until it reads at 4.5:1 on both: whatever colours
    // the desktop gives, a coloured label stays legible.
    QColor readableOn(const QColor& text, const QColor& fill) const;
    // The same over tints laid one on another (a badge on a code pane): `layers` bottom first.
    QColor readableOn(const QColor& text, const QList<QColor>& layers) const;
};

// The WCAG contrast of `text` (blended by its alpha) on an opaque `background`.
double contrastRatio(const QColor& text, const QColor& background);

// A colour with its own alpha multiplied by `factor`.
QColor withOpacity(QColor color, qreal factor);

// The opaque colour `top` (blended by its alpha) shows over the opaque `under`.
QColor laidOver(const QColor& top, const QColor& under);
