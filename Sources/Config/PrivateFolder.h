#pragma once

#include <QString>

// Folders that hold the server's data or the application's own files are
// created readable by their owner only.
namespace PrivateFolder {

// Creates `path` with any missing parents; `path` itself gets mode 0700 when
// this call creates it (an existing folder is left as it is). False on failure.
bool create(const QString& path);

// As `create`, but throws VornError naming the folder on failure.
void createOrThrow(const QString& path);

}
