#pragma once

#include <QFont>

// The system font at a size given in points of the interface (one point is one
// device-independent pixel), as the components' metrics are written.
QFont themeFont(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false);
// Upper-case small titles with extra letter spacing (eyebrows, section titles).
QFont themeCapsFont(qreal points, QFont::Weight weight, qreal kerning);
