#include "Shared/AtomicFile.h"

#include "Shared/VornError.h"

#include <QFile>
#include <QSaveFile>

namespace AtomicFile {

void write(const QString& path, const QByteArray& data,
           std::optional<QFileDevice::Permissions> permissions)
{
    std::optional<QFileDevice::Permissions> mode = permissions;
    if (!mode && QFile::exists(path))
        mode = QFile::permissions(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw VornError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    // Set the mode on the temporary file before the rename, so the final file
    // never exists with wider permissions than asked for.
    if (mode && !file.setPermissions(*mode))
        throw VornError(QStringLiteral("Could not set the permissions of %1").arg(path));
    if (file.write(data) != data.size() || !file.commit())
        throw VornError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
}

}
