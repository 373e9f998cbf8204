/*
 * Tests key text by whole code points, not UTF-16 units, so a character outside the basic plane is
 * classified once and not as two surrogates. The length rule counts graphemes instead, and
 * isAcceptable() joins it with the three character scans.
 */
#include "Config/APIKeyRules.h"

#include "Shared/UnicodeText.h"

#include <algorithm>

namespace APIKeyRules {

qsizetype perceivedLength(const QString& text)
{
    return UnicodeText::graphemes(text).size();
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

bool hasInvisibleCharacter(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint point) { return UnicodeText::isInvisible(point); });
}

bool hasBlankOrHiddenCharacter(const QString& text)
{
    return hasWhiteSpace(text) || hasControlCharacter(text) || hasInvisibleCharacter(text);
}

bool isAcceptable(const QString& key)
{
    // An empty key passes every scan and is refused by its length alone.
    return perceivedLength(key) >= minimumLength && !hasBlankOrHiddenCharacter(key);
}

}
