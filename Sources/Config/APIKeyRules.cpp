#include "Config/APIKeyRules.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace APIKeyRules {

qsizetype perceivedLength(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() > 0)
        ++count;
    return count;
}

bool hasWhiteSpace(const QString& text)
{
    for (const char32_t point : text.toUcs4())
        if (QChar::isSpace(point))
            return true;
    return false;
}

bool hasControlCharacter(const QString& text)
{
    for (const char32_t point : text.toUcs4())
        if (QChar::category(point) == QChar::Other_Control)
            return true;
    return false;
}

bool isAcceptable(const QString& key)
{
    return perceivedLength(key) >= minimumLength && !hasWhiteSpace(key) && !hasControlCharacter(key);
}

}
