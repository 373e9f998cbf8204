/*
 * Moves a folder by renaming it or, across file systems, by copying, comparing and then deleting
 * the source. Failures are thrown as VornError, which is what triggers the removal of a partial
 * copy. The order is essential: the source is deleted only after the two inventories match.
 */
#include "AppView/Utils/ServerFolderMove.h"

#include "Shared/Log.h"
#include "Shared/VornError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// Hidden and System bring in dot files and broken links, which a default listing omits. Copying
// and checking share this filter, so anything it left out would be missed by both and then deleted
// with the source.
constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

[[noreturn]] void fail(const QString& reason)
{
    throw VornError(reason);
}

// The link's own text, so a relative link stays relative.
QString linkText(const QString& path)
{
    QByteArray buffer(4096, '\0');
    // readlink writes no terminator, so the returned length decides where the text ends.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (length < 0)
        fail(QStringLiteral("Could not read the link %1").arg(path));
    return QFile::decodeName(buffer.left(length));
}

// Copies the tree under `from` into the new folder `to`, links as links.
void copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        fail(QStringLiteral("Could not create %1").arg(to));
    QFile::setPermissions(to, QFileInfo(from).permissions());
    QDirIterator entries(from, kEverything, QDirIterator::Subdirectories);
    const QDir source(from);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString target = QDir(to).filePath(source.relativeFilePath(entry.filePath()));
        // Tested before isDir(), which follows links: a link to a folder would otherwise be
        // recreated as a real folder.
        if (entry.isSymLink()) {
            if (!QFile::link(linkText(entry.filePath()), target))
                fail(QStringLiteral("Could not copy the link %1").arg(entry.filePath()));
        } else if (entry.isDir()) {
            if (!QDir().mkpath(target))
                fail(QStringLiteral("Could not create %1").arg(target));
            QFile::setPermissions(target, entry.permissions());
        } else {
            QFile file(entry.filePath());
            if (!file.copy(target))
                fail(QStringLiteral("Could not copy %1: %2").arg(entry.filePath(), file.errorString()));
        }
    }
}

// Relative path and size of every entry, to tell a complete copy.
QStringList inventory(const QString& root)
{
    QStringList lines;
    const QDir base(root);
    QDirIterator entries(root, kEverything, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // Folders and links get -1, which keeps them distinct from an empty file's 0. File
        // contents are not compared, only paths and sizes.
        const qint64 size = entry.isFile() && !entry.isSymLink() ? entry.size() : -1;
        lines << base.relativeFilePath(entry.filePath()) + QLatin1Char('\t') + QString::number(size);
    }
    // Directory order can differ between file systems, so the lists are sorted before they are
    // compared.
    lines.sort();
    return lines;
}

}

namespace ServerFolderMove {

int systemRename(const QByteArray& from, const QByteArray& to)
{
    return ::rename(from.constData(), to.constData());
}

void move(const QString& from, const QString& to, const Rename& rename)
{
    if (rename(QFile::encodeName(from), QFile::encodeName(to)) == 0)
        return;
    // Saved at once, since later calls may overwrite errno.
    const int error = errno;
    // Only a move across file systems is worth copying for; other errors, such as denied
    // permission, end the move here.
    if (error != EXDEV)
        fail(QString::fromLocal8Bit(std::strerror(error)));
    try {
        copyTree(from, to);
        if (inventory(from) != inventory(to))
            fail(QStringLiteral("The copy of %1 is incomplete").arg(from));
    } catch (const VornError&) {
        // Deletes everything under `to`, which is why the target must not exist beforehand.
        QDir(to).removeRecursively();
        throw;
    }
    // The complete copy is the data folder now; a leftover of the old one only
    // takes space, so it is reported and not undone.
    if (!QDir(from).removeRecursively())
        qCWarning(lcConfig).noquote() << "Vorn: moved the data folder, but could not remove all of" << from;
}

}
