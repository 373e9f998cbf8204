#pragma once

#include <QString>

// What a key must look like to travel in an Authorization header: at least four
// user-perceived characters, no white space of any kind, no control characters
// and none that draw nothing (a key that shows as another text cannot be read
// back or typed again). The wizard, the API key editor and the sub-key form
// share it.
namespace APIKeyRules {

constexpr qsizetype minimumLength = 4;

// Grapheme clusters, as the user counts characters.
qsizetype perceivedLength(const QString& text);
bool hasWhiteSpace(const QString& text);
bool hasControlCharacter(const QString& text);
// Format characters and the other code points that draw nothing (UnicodeText::isInvisible).
bool hasInvisibleCharacter(const QString& text);
// White space, control or invisible characters: what the key field shows as one refusal.
bool hasBlankOrHiddenCharacter(const QString& text);
// All the rules at once.
bool isAcceptable(const QString& key);

}
