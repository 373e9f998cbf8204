#pragma once

#include <QString>

// A user-visible text: its dotted key, the English default and a comment for
// translators, kept together at the call site. Looks up the loaded translation
// and falls back to the English default.
QString localized(const char* key, const char* englishDefault, const char* comment = nullptr);
