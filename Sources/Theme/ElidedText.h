#pragma once

#include <QFontMetricsF>
#include <QString>

// A text cut to a width with "…", as the user counts characters: only whole
// grapheme clusters are kept (a flag, an emoji sequence, an Indic letter with
// its marks), where Qt's own elision may split a cluster or a surrogate pair
// when it keeps the end of a text. The result is measured as a whole, so it
// fits the width as it is drawn. Every elision of the application goes
// through here.
namespace ElidedText {

// `text` itself when it fits or `mode` is Qt::ElideNone; an empty text when
// not even the ellipsis fits.
QString elided(const QString& text, const QFontMetricsF& metrics, Qt::TextElideMode mode, qreal width);

}
