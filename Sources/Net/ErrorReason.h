#pragma once

#include <QString>

// The reason a reply gives, in plain words, for a line that carries the full
// description of an error: "HTTP 409: {"detail": "Model already exists"}"
// reads "Model already exists", and "Failed to start: HTTP 500: {...}" keeps
// its lead-in ("Failed to start: <reason>"). The reason is the reply's
// `detail` (a text, or the `msg` of each entry of a list), else its `message`,
// else its `error`. A line without such a reply comes back unchanged; so does
// one whose body names no reason. The full description stays the text for
// logs and tooltips.
QString errorReason(const QString& description);
