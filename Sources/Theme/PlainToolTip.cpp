#include "Theme/PlainToolTip.h"

#include <QTextDocument>

QString plainToolTip(const QString& text)
{
    // Qt decides as Qt::mightBeRichText does: a text it would draw plainly stays as it is.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}
