#include "Config/APIKeyRules.h"

#include "Shared/UnicodeText.h"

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

bool isAcceptable(const QString& key)
{
    return perceivedLength(key) >= minimumLength && !hasWhiteSpace(key) && !hasControlCharacter(key);
}

}
