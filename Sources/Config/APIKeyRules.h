#pragma once

#include <QString>

// What a key must look like to travel in an Authorization header: at least four
// user-perceived characters, no white space of any kind and no control
// characters. The wizard, the API key editor and the sub-key form share it.
namespace APIKeyRules {

constexpr qsizetype minimumLength = 4;

// Grapheme clusters, as the user counts characters.
qsizetype perceivedLength(const QString& text);
bool hasWhiteSpace(const QString& text);
bool hasControlCharacter(const QString& text);
// All three rules at once.
bool isAcceptable(const QString& key);

}
