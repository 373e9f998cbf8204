#pragma once

#include <QString>

// Puts a text on the clipboard in place of what it held. A secret (an API key,
// a sub-key, a token, a text that holds one) carries the hint that asks
// clipboard managers to keep it out of their history
// ("x-kde-passwordManagerHint" = "secret").
enum class ClipboardText { plain, secret };
void copyToClipboard(const QString& text, ClipboardText kind);
