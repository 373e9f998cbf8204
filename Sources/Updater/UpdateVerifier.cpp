/*
 * Runs gpgv, tar and the release's own program as child processes and turns their exit status and
 * output into a plain result or an UpdateError. Trust in a folder is built in steps: the signature
 * vouches for the manifest, and the manifest for the files. The archive and program checks are
 * static and need no key, while the signature checks read the one piece of state, the keyring
 * path. Apart from verifyFolder, which calls verifySignature, the public checks do not call one
 * another, so their order is the caller's. checkArchive only lists, so it can refuse an archive
 * before unpack writes anything.
 */
#include "Updater/UpdateVerifier.h"

#include "Shared/Log.h"
#include "Shared/VornError.h"
#include "Updater/ArchiveListing.h"
#include "Updater/UpdateError.h"
#include "Updater/UpdateInstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

namespace {

const QString kGpgv = QStringLiteral("/usr/bin/gpgv");
const QString kTar = QStringLiteral("/usr/bin/tar");

// Only a thrown VornError becomes stageFailed here. A tar that ran and exited non-zero is returned
// as a normal result, so callers must look at its status.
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

// Handed to runProcess for the release's program only, since that program might start and then
// never answer.
constexpr std::chrono::seconds kVersionAnswerLimit(10);

// A comparison of text alone, so both paths must already be canonical. The added slash keeps
// siblings out: for the folder /opt/app, /opt/app/bin passes and /opt/app-old/bin does not.
bool liesInside(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

// Every link, resolved through the links before it, must end inside the
// folder: a chain of links that are each harmless on paper can still lead out.
void checkLinksStayInside(const QString& folder)
{
    // Link targets come back canonical, so the root must be too. If the folder were itself reached
    // through a link, every target would otherwise seem to lie outside.
    const QString root = QFileInfo(folder).canonicalFilePath();
    // Hidden and System bring in dot files and dangling links, which the iterator would otherwise
    // pass over. Linked folders are listed but not entered.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!entries.fileInfo().isSymLink())
            continue;
        const QString resolved = entries.fileInfo().canonicalFilePath();
        // canonicalFilePath is empty for a link whose target does not exist, so a dangling link is
        // refused as well.
        if (resolved.isEmpty() || !liesInside(resolved, root))
            throw UpdateError::stageFailed(QStringLiteral("the archive member %1 links outside the application folder")
                                               .arg(QDir(folder).relativeFilePath(path)));
    }
}

}

UpdateVerifier::UpdateVerifier(QString keyring)
    : m_keyring(std::move(keyring))
{
}

void UpdateVerifier::verifySignature(const QString& signature, const QString& data) const
{
    // Tested first so that a missing key gets its own message instead of a gpgv error about a
    // file.
    if (!QFileInfo(m_keyring).isFile())
        throw UpdateError::signatureInvalid(QStringLiteral("this copy of Vorn has no release signing key"));
    // An empty home of its own, so no key of the user's keyrings is trusted.
    const QTemporaryDir home;
    UpdateInstaller::ProcessResult result;
    try {
        // The "--" ends the options, so a path that begins with a dash is still taken as a file
        // name.
        result = UpdateInstaller::runProcess(
            kGpgv, {QStringLiteral("--homedir"), home.path(), QStringLiteral("--keyring"), m_keyring,
                    QStringLiteral("--"), signature, data});
    } catch (const VornError& error) {
        throw UpdateError::signatureInvalid(error.description());
    }
    if (result.status == 0)
        return;
    // gpgv ends with its verdict ("BAD signature from …", "Can't check
    // signature: No public key"); the lines before it go to the log.
    const QString output = result.message().trimmed();
    if (output.isEmpty())
        throw UpdateError::signatureInvalid(QStringLiteral("gpgv exited %1").arg(result.status));
    qCWarning(lcUpdater).noquote() << "Vorn updater: gpgv said:" << output;
    // The last line alone goes into the error, without its prefix of six characters: "gpgv: BAD
    // signature" becomes "BAD signature".
    QString verdict = output.split(u'\n').constLast().trimmed();
    if (verdict.startsWith(QLatin1String("gpgv: ")))
        verdict.remove(0, 6);
    throw UpdateError::signatureInvalid(verdict);
}

UpdateManifest UpdateVerifier::verifyFolder(const QString& folder) const
{
    const QDir root(folder);
    // Must come before the manifest is read: until the signature holds, nothing the manifest says
    // may be relied on.
    verifySignature(root.filePath(QLatin1String(UpdateManifest::signatureName)),
                    root.filePath(QLatin1String(UpdateManifest::fileName)));
    const std::optional<UpdateManifest> manifest = UpdateManifest::read(folder);
    if (!manifest)
        throw UpdateError::signatureInvalid(QStringLiteral("the manifest cannot be read"));
    // A good signature proves who released the manifest, not what for; one signed with the same
    // key for another application stops here.
    if (manifest->identifier != QLatin1String(UpdateManifest::appIdentifier))
        throw UpdateError::signatureInvalid(QStringLiteral("the manifest is for %1").arg(manifest->identifier));
    std::optional<QString> mismatch;
    try {
        // The folder is described afresh under the signed identifier and version, then compared
        // with the signed manifest. An empty optional means they agree.
        mismatch = manifest->mismatch(UpdateManifest::of(folder, manifest->identifier, manifest->version));
    } catch (const VornError& error) {
        // A folder that cannot be described counts as a mismatch, so this failure also ends as
        // signatureInvalid.
        mismatch = error.description();
    }
    if (mismatch)
        throw UpdateError::signatureInvalid(*mismatch);
    return *manifest;
}

qint64 UpdateVerifier::checkArchive(const QString& archive)
{
    // C quoting escapes a line break inside a member name, so a name cannot pass for a second line
    // of the listing. Numeric owners keep account names out of the text to be parsed.
    const UpdateInstaller::ProcessResult listed =
        runTar({QStringLiteral("--list"), QStringLiteral("--verbose"), QStringLiteral("--gzip"),
                QStringLiteral("--numeric-owner"), QStringLiteral("--quoting-style=c"), QStringLiteral("--file"),
                archive});
    if (listed.status != 0)
        throw UpdateError::stageFailed(firstLine(listed.message()));
    try {
        const ArchiveListing listing = ArchiveListing::parse(listed.stdoutText);
        // Called for its check only; a VornError from it is turned into stageFailed below, before
        // any size is returned.
        listing.checkedTopFolder();
        return listing.unpackedSize();
    } catch (const VornError& error) {
        throw UpdateError::stageFailed(error.description());
    }
}

void UpdateVerifier::unpack(const QString& archive, const QString& destination)
{
    // Dropping one leading component turns Vorn/Contents/x into Contents/x under the destination.
    // Without the saved permissions, the user's umask applies to the modes in the archive.
    const UpdateInstaller::ProcessResult unpacked =
        runTar({QStringLiteral("--extract"), QStringLiteral("--gzip"), QStringLiteral("--no-same-owner"),
                QStringLiteral("--no-same-permissions"), QStringLiteral("--strip-components=1"),
                QStringLiteral("--directory"), destination, QStringLiteral("--file"), archive});
    if (unpacked.status != 0)
        throw UpdateError::stageFailed(firstLine(unpacked.message()));
    // Links can be resolved only once they are on disk, so this follows extraction. When it or tar
    // fails, what was already unpacked stays in the destination for the caller to deal with.
    checkLinksStayInside(destination);
}

void UpdateVerifier::checkExecutable(const QString& app, const QString& version)
{
    const QString program = UpdateInstaller::executableIn(app);
    const QFileInfo info(program);
    // isFile follows links, so a link to a regular file would pass it; isSymLink has to be asked
    // separately.
    if (info.isSymLink() || !info.isFile())
        throw UpdateError::stageFailed(QStringLiteral("the release holds no program Contents/MacOS/vorn"));
    if (!info.isExecutable())
        throw UpdateError::stageFailed(QStringLiteral("the release's program Contents/MacOS/vorn is not executable"));
    UpdateInstaller::ProcessResult answer;
    try {
        answer = UpdateInstaller::runProcess(program, {QStringLiteral("--version")}, kVersionAnswerLimit);
    } catch (const VornError& error) {
        throw UpdateError::stageFailed(QStringLiteral("the release's program cannot be started: ") + error.description());
    }
    const QString answered = answer.stdoutText.trimmed();
    // Both must hold, and the version must match exactly once outer whitespace is trimmed: "1.4.0"
    // with a line break passes for 1.4.0, "Vorn 1.4.0" does not.
    if (answer.status != 0 || answered != version) {
        qCWarning(lcUpdater).noquote() << "Vorn updater: the release's program answered --version with status"
                                       << answer.status << "and" << answered << answer.stderrText.trimmed();
        throw UpdateError::stageFailed(
            QStringLiteral("the release's program does not run as version %1 on this computer").arg(version));
    }
}
