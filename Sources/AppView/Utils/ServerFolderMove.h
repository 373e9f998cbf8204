#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Moves a folder to a new path that does not exist yet: a rename when both are
// on one file system, else a copy of the whole tree that is checked against
// the source before the source is removed. Either the folder is wholly at its
// new place or it stays wholly where it was: a failed copy is removed again.
namespace ServerFolderMove {

// rename(2) of encoded paths: 0, or -1 with errno set. A seam for tests.
using Rename = std::function<int(const QByteArray& from, const QByteArray& to)>;
int systemRename(const QByteArray& from, const QByteArray& to);

// Throws VornError with the platform's reason; the source is then untouched.
void move(const QString& from, const QString& to, const Rename& rename = systemRename);

}
