#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// An address from the server that the application may open in the browser:
// only an absolute http or https URL with a host. Anything else (a file:,
// custom-scheme or relative address, or text that is no URL) gives none, so a
// server reply can never make the desktop open a local file or another program.
std::optional<QUrl> openableWebLink(const QString& text);
