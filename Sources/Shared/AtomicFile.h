#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// The one way the program replaces a file: written to a temporary file beside
// it and renamed over it, so a reader sees the old or the new file, never half.
namespace AtomicFile {

// Writes `data` to `path`. The new file gets `permissions` when given; otherwise
// an existing file keeps its mode and a new one gets the process default.
// A path that is a symbolic link is written through to the link's target (the
// link stays a link, the target keeps its mode).
// Throws VornError with the reason on failure; the old file is then untouched.
void write(const QString& path, const QByteArray& data,
           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

}
