#include "Theme/ThemeFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

qreal logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

}

QFont themeFont(qreal points, QFont::Weight weight, bool monospaced)
{
    QFont font = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    // Qt's point is 1/72 inch; ours is one logical pixel.
    font.setPointSizeF(points * 72.0 / logicalDpi());
    font.setWeight(weight);
    return font;
}

QFont themeCapsFont(qreal points, QFont::Weight weight, qreal kerning)
{
    QFont font = themeFont(points, weight);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return font;
}
