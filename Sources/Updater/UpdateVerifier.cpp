#include "Updater/UpdateVerifier.h"

#include "Shared/Log.h"
#include "Shared/VornError.h"
#include "Updater/ArchiveListing.h"
#include "Updater/UpdateError.h"
#include "Updater/UpdateInstaller.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kGpgv = QStringLiteral("/usr/bin/gpgv");
const QString kTar = QStringLiteral("/usr/bin/tar");

UpdateInstaller::ProcessResult runTar(const QStringList& arguments)
{
    try {
        return UpdateInstaller::runProcess(kTar, arguments);
    } catch (const VornError& error) {
        throw UpdateError::stageFailed(error.description());
    }
}

QString firstLine(const QString& text)
{
    return text.section(u'\n', 0, 0);
}

}

UpdateVerifier::UpdateVerifier(QString keyring)
    : m_keyring(std::move(keyring))
{
}

void UpdateVerifier::verifySignature(const QString& signature, const QString& data) const
{
    if (!QFileInfo(m_keyring).isFile())
        throw UpdateError::signatureInvalid(QStringLiteral("this copy of Vorn has no release signing key"));
    // An empty home of its own, so no key of the user's keyrings is trusted.
    const QTemporaryDir home;
    UpdateInstaller::ProcessResult result;
    try {
        result = UpdateInstaller::runProcess(
            kGpgv, {QStringLiteral("--homedir"), home.path(), QStringLiteral("--keyring"), m_keyring,
                    QStringLiteral("--"), signature, data});
    } catch (const VornError& error) {
        throw UpdateError::signatureInvalid(error.description());
    }
    if (result.status == 0)
        return;
    const QString output = result.message().trimmed();
    qCWarning(lcUpdater).noquote() << "Vorn updater: signature verification failed:" << output;
    throw UpdateError::signatureInvalid(output.isEmpty() ? QStringLiteral("gpgv exited %1").arg(result.status)
                                                         : output);
}

UpdateManifest UpdateVerifier::verifyFolder(const QString& folder) const
{
    const QDir root(folder);
    verifySignature(root.filePath(QLatin1String(UpdateManifest::signatureName)),
                    root.filePath(QLatin1String(UpdateManifest::fileName)));
    const std::optional<UpdateManifest> manifest = UpdateManifest::read(folder);
    if (!manifest)
        throw UpdateError::signatureInvalid(QStringLiteral("the manifest cannot be read"));
    if (manifest->identifier != QLatin1String(UpdateManifest::appIdentifier))
        throw UpdateError::signatureInvalid(QStringLiteral("the manifest is for %1").arg(manifest->identifier));
    std::optional<QString> mismatch;
    try {
        mismatch = manifest->mismatch(UpdateManifest::of(folder, manifest->identifier, manifest->version));
    } catch (const VornError& error) {
        mismatch = error.description();
    }
    if (mismatch) {
        qCWarning(lcUpdater).noquote() << "Vorn updater: signature verification failed:" << *mismatch;
        throw UpdateError::signatureInvalid(*mismatch);
    }
    return *manifest;
}

QString UpdateVerifier::checkArchive(const QString& archive)
{
    const UpdateInstaller::ProcessResult listed =
        runTar({QStringLiteral("--list"), QStringLiteral("--verbose"), QStringLiteral("--gzip"),
                QStringLiteral("--numeric-owner"), QStringLiteral("--quoting-style=c"), QStringLiteral("--file"),
                archive});
    if (listed.status != 0)
        throw UpdateError::stageFailed(firstLine(listed.message()));
    try {
        return ArchiveListing::parse(listed.stdoutText).checkedTopFolder();
    } catch (const VornError& error) {
        throw UpdateError::stageFailed(error.description());
    }
}

void UpdateVerifier::unpack(const QString& archive, const QString& destination)
{
    const UpdateInstaller::ProcessResult unpacked =
        runTar({QStringLiteral("--extract"), QStringLiteral("--gzip"), QStringLiteral("--no-same-owner"),
                QStringLiteral("--no-same-permissions"), QStringLiteral("--strip-components=1"),
                QStringLiteral("--directory"), destination, QStringLiteral("--file"), archive});
    if (unpacked.status != 0)
        throw UpdateError::stageFailed(firstLine(unpacked.message()));
}
