#include "Shared/AtomicFile.h"

#include "Shared/VornError.h"

#include <QFile>
#include <QSaveFile>

namespace {

[[noreturn]] void failWriting(QSaveFile& file, const QString& path)
{
    const QString reason = file.errorString();
    file.cancelWriting();
    throw VornError(QStringLiteral("Could not write %1: %2").arg(path, reason));
}

// Every byte goes out before the rename. A short write is repeated, so the
// one after it names the reason (a full disk, a file-size limit).
void writeAll(QSaveFile& file, const QString& path, const QByteArray& data)
{
    for (qint64 done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0)
            failWriting(file, path);
        done += written;
    }
}

}

namespace AtomicFile {

void write(const QString& path, const QByteArray& data,
           std::optional<QFileDevice::Permissions> permissions)
{
    std::optional<QFileDevice::Permissions> mode = permissions;
    if (!mode && QFile::exists(path))
        mode = QFile::permissions(path);

    QSaveFile file(path);
    // Unbuffered: a buffered write would only fail inside commit(), which
    // then still renames the cut file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw VornError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    // Set the mode on the temporary file before the rename, so the final file
    // never exists with wider permissions than asked for.
    if (mode && !file.setPermissions(*mode))
        throw VornError(QStringLiteral("Could not set the permissions of %1").arg(path));
    writeAll(file, path, data);
    if (!file.commit())
        throw VornError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
}

}
