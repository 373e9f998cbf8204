#include "Theme/ThemeFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <cstdlib>

namespace {

// A face this close to the asked weight draws it (Medium is 500, SemiBold 600).
constexpr int weightTolerance = 50;

// Families that carry the intermediate weights, tried in this order when the
// desktop's own family has no face near the asked weight.
const QStringList& weightedFamilies(bool monospaced)
{
    static const QStringList proportional{
        QStringLiteral("Inter"),     QStringLiteral("Cantarell"), QStringLiteral("Noto Sans"),
        QStringLiteral("Source Sans 3"), QStringLiteral("Open Sans"), QStringLiteral("Roboto"),
        QStringLiteral("Fira Sans"), QStringLiteral("Ubuntu")};
    static const QStringList fixed{QStringLiteral("JetBrains Mono"), QStringLiteral("Noto Sans Mono"),
                                   QStringLiteral("Source Code Pro"), QStringLiteral("Fira Mono"),
                                   QStringLiteral("Roboto Mono")};
    return monospaced ? fixed : proportional;
}

bool hasFaceNear(const QString& family, int weight)
{
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles)
        if (!QFontDatabase::italic(family, style) && std::abs(QFontDatabase::weight(family, style) - weight) <= weightTolerance)
            return true;
    return false;
}

// The family that draws `weight`: the desktop's own when it has such a face, else
// the first installed family that has one, else the desktop's (drawn synthesised).
QString familyFor(const QString& desktopFamily, int weight, bool monospaced)
{
    static QHash<QString, QString> chosen;
    const QString key = QStringLiteral("%1|%2|%3").arg(desktopFamily).arg(weight).arg(monospaced);
    if (const auto found = chosen.constFind(key); found != chosen.constEnd())
        return *found;
    QString family = desktopFamily;
    if (!hasFaceNear(desktopFamily, weight)) {
        for (const QString& candidate : weightedFamilies(monospaced)) {
            if (hasFaceNear(candidate, weight)) {
                family = candidate;
                break;
            }
        }
    }
    chosen.insert(key, family);
    return family;
}

qreal logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

}

QFont fixedPitch(const QFont& desktopFixed)
{
    if (QFontInfo(desktopFixed).fixedPitch())
        return desktopFixed;
    QFont font = desktopFixed;
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    QStringList families{QStringLiteral("monospace")};
    families << weightedFamilies(true);
    for (const QString& family : families) {
        font.setFamilies({family});
        if (QFontInfo(font).fixedPitch())
            return font;
    }
    return font;
}

QFont themeFont(qreal points, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? fixedPitch(QFontDatabase::systemFont(QFontDatabase::FixedFont))
                            : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt's point is 1/72 inch; ours is one logical pixel.
    font.setPointSizeF(points * 72.0 / logicalDpi());
    font.setWeight(weight);
    const QString desktopFamily = QFontInfo(font).family();
    if (const QString family = familyFor(desktopFamily, weight, monospaced); family != desktopFamily)
        font.setFamilies({family});
    return font;
}

QFont themeCapsFont(qreal points, QFont::Weight weight, qreal kerning)
{
    QFont font = themeFont(points, weight);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return font;
}
