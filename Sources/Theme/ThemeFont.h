#pragma once

#include <QFont>

// The system font at a size given in points of the interface (one point is one
// device-independent pixel), as the components' metrics are written. The
// desktop's UI family is kept; when it has no face near the asked weight (a
// family with only regular and bold has no Medium or SemiBold), the first
// installed family that has one draws that weight, so the weights stay apart.
QFont themeFont(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false);
// `desktopFixed` (the desktop's fixed font) as a font whose glyphs really are
// of one width: a desktop may name a proportional family as its fixed font,
// or none, and then a monospace family is asked for instead.
QFont fixedPitch(const QFont& desktopFixed);
// Upper-case small titles with extra letter spacing (eyebrows, section titles).
QFont themeCapsFont(qreal points, QFont::Weight weight, qreal kerning);
