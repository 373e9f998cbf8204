/*
 * Creates folders that their owner alone can enter, reporting failure by result or by exception.
 */
#include "Config/PrivateFolder.h"

#include "Shared/VornError.h"

#include <QDir>
#include <QFileInfo>

namespace PrivateFolder {

bool create(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // A failed mkdir still counts as success if something else made the folder since the first
    // check.
    return QDir().mkdir(path, ownerOnly) || QFileInfo(path).isDir();
}

void createOrThrow(const QString& path)
{
    if (!create(path))
        throw VornError(QStringLiteral("Could not create the folder %1").arg(path));
}

}
