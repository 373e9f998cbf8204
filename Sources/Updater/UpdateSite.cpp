/*
 * Derives the updater's paths from the live folder. The staged and partial folders are its
 * siblings, which gives the swap the common parent folder it requires.
 */
#include "Updater/UpdateSite.h"

#include "Config/AppConfig.h"
#include "Server/PythonRuntime.h"
#include "Updater/UpdateInstaller.h"

#include <QDir>
#include <QFileInfo>

QString UpdateSite::installFolder() const
{
    return QFileInfo(liveApp).absolutePath();
}

QString UpdateSite::stagedApp() const
{
    return QDir(installFolder()).filePath(QLatin1String(UpdateInstaller::stagedName));
}

QString UpdateSite::partialApp() const
{
    return QDir(installFolder()).filePath(QStringLiteral(".Vorn-update.partial"));
}

QString UpdateSite::executable() const
{
    return UpdateInstaller::executableIn(liveApp);
}

UpdateSite UpdateSite::running()
{
    // Cleaned because a trailing slash would make absolutePath in `installFolder` return the
    // application folder itself instead of its parent.
    const QString app = QDir::cleanPath(PythonRuntime::bundlePath());
    return {app, QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("updater-jobs")),
            QDir(app).filePath(QStringLiteral("Contents/Resources/update-signing-key.gpg"))};
}
