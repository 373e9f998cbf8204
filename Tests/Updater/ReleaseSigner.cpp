/*
 * Builds application folders for the updater's tests and signs them with a key generated in a
 * temporary GnuPG home. A folder gets its program (a shell script or a built binary), a resource,
 * a link and the public key; then it goes to the project's release script, or its manifest and
 * archive are signed here directly. The manifest describes the folder as it stands, so changes
 * made after signing are not covered by it. gpg, tar and the release script run through one
 * helper, which records a test failure and still returns.
 */
#include "ReleaseSigner.h"

#include "Updater/UpdateManifest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QUuid>
#include <QHash>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Waits without a limit. ADD_FAILURE does not stop the test, so the caller goes on with whatever
// the program printed.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Replaces an existing file. A failed ASSERT_TRUE returns from this function alone, not from its
// caller; without permissions the file's mode is left alone.
void write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// Version and marker land inside single quotes of the shell script, so neither may contain one.
// The Python text is quoted the same way and therefore uses double quotes throughout.
QByteArray programText(ReleaseSigner::Program program, const QString& version, const QString& marker)
{
    if (program == ReleaseSigner::Program::silent)
        return "#!/bin/sh\nexit 0\n";
    // This answer comes before the marker line, so asking for the version is not recorded as a
    // start.
    QByteArray text = "#!/bin/sh\nif [ \"$1\" = --version ]; then echo '" + version.toUtf8() + "'; exit 0; fi\n";
    if (!marker.isEmpty())
        text += "echo \"" + version.toUtf8() + " $*\" >> '" + marker.toUtf8() + "'\n";
    // The other kinds go on to the trial record. For /x/Vorn/Contents/MacOS/vorn the script climbs
    // from MacOS three folders to /x and looks for /x/.Vorn-update.trial. The final exec with
    // --no-fork keeps the lock in the process that was started, so ending that process frees it.
    if (program == ReleaseSigner::Program::quits)
        return text;
    // As Vorn does: its word that it came up in the trial record beside its
    // folder, under the install folder's lock, and the single-instance lock in
    // the application-data folder.
    return text + "folder=$(cd \"${0%/*}/../../..\" && pwd)\n"
                  "[ -e \"$folder/.Vorn-update.trial\" ] && flock \"$folder\" python3 -c '\n"
                  "import json, os, sys\n"
                  "path = sys.argv[1]\n"
                  "trial = json.load(open(path))\n"
                  "trial[\"came_up\"] = True\n"
                  "open(path + \".new\", \"w\").write(json.dumps(trial))\n"
                  "os.replace(path + \".new\", path)' \"$folder/.Vorn-update.trial\"\n"
                  "lock=\"${XDG_DATA_HOME:-$HOME/.local/share}/Vorn/instance.lock\"\n"
                  "mkdir -p \"${lock%/*}\"\n"
                  "exec flock --no-fork \"$lock\" sleep 10\n";
}

// Picks the kinds that use a built binary. A kind left out here would get a shell script from
// programText instead.
bool isThisTreesVorn(ReleaseSigner::Program program)
{
    using Program = ReleaseSigner::Program;
    return program == Program::vorn || program == Program::vornExitsAtOnce ||
           program == Program::vornAbortsAfterTheLock || program == Program::vornAbortsInTheLoop ||
           program == Program::vornHangsAfterTheLock || program == Program::vornComesUpLate;
}

// The built program, linked in where the file system allows it (it is large),
// and for a failing one the failure its start reads from the folder.
void writeThisTreesVorn(const QString& folder, ReleaseSigner::Program program)
{
    using Program = ReleaseSigner::Program;
    const QDir app(folder);
    const QString executable = app.filePath(QStringLiteral("Contents/MacOS/vorn"));
    const QString built = program == Program::vorn ? QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn")
                                                   : QStringLiteral(VORN_UPDATER_FAULTY_VORN);
    QDir().mkpath(QFileInfo(executable).absolutePath());
    // Neither link nor QFile::copy replaces an existing file.
    QFile::remove(executable);
    // A hard link cannot cross file systems, so a temporary folder on another one gets a copy.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(executable).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(built, executable)) << executable.toStdString();
    }
    // These words have to match those compared in FaultyStart.cpp exactly; with an unknown word
    // the program starts normally.
    static const QHash<Program, QByteArray> faults {{Program::vornExitsAtOnce, "exits-at-once"},
                                                    {Program::vornAbortsAfterTheLock, "aborts-after-the-lock"},
                                                    {Program::vornAbortsInTheLoop, "aborts-in-the-event-loop"},
                                                    {Program::vornHangsAfterTheLock, "hangs-after-the-lock"},
                                                    {Program::vornComesUpLate, "comes-up-late"}};
    if (faults.contains(program))
        write(app.filePath(QStringLiteral("Contents/Resources/fault.txt")), faults.value(program));
}

}

// The initialisers use m_dir, so the header has to declare it before m_home and m_keyring.
ReleaseSigner::ReleaseSigner()
    : m_home(m_dir.filePath(QStringLiteral("gnupg")))
    , m_keyring(m_dir.filePath(QStringLiteral("release-key.gpg")))
{
    QDir().mkpath(m_home);
    // GnuPG warns about a home that other users can access.
    QFile::setPermissions(m_home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    gpg({QStringLiteral("--quick-gen-key"), QStringLiteral("Vorn Test Releases <%1>").arg(keyID()),
         QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")});
    // Without a key name gpg exports all public keys, here the one just made.
    gpg({QStringLiteral("--output"), m_keyring, QStringLiteral("--export")});
}

// gpg leaves an agent running for this home. It is stopped here because m_dir deletes the home
// after this body.
ReleaseSigner::~ReleaseSigner()
{
    QProcess::execute(QStringLiteral("gpgconf"),
                      {QStringLiteral("--homedir"), m_home, QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
}

// The top-level domain .invalid is reserved, so the address can belong to nobody.
QString ReleaseSigner::keyID()
{
    return QStringLiteral("releases@vorn.invalid");
}

// A prompt would block run() forever, hence --batch and loopback; --yes lets a repeated call
// replace its output.
void ReleaseSigner::gpg(const QStringList& arguments) const
{
    run(QStringLiteral("gpg"), QStringList {QStringLiteral("--homedir"), m_home, QStringLiteral("--batch"),
                                            QStringLiteral("--yes"), QStringLiteral("--pinentry-mode"),
                                            QStringLiteral("loopback"), QStringLiteral("--passphrase"), QString()} +
                                   arguments);
}

// For the built binaries the marker is ignored and the version reaches about.txt alone.
void ReleaseSigner::writeApp(const QString& folder, const QString& version, const QString& marker,
                             Program program) const
{
    const QDir app(folder);
    const QString executable = app.filePath(QStringLiteral("Contents/MacOS/vorn"));
    const auto mode = program == Program::notExecutable
        ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (isThisTreesVorn(program))
        writeThisTreesVorn(folder, program);
    else if (program != Program::missing)
        write(executable, programText(program, version, marker), mode);
    write(app.filePath(QStringLiteral("Contents/Resources/about.txt")), "Vorn " + version.toUtf8() + "\n");
    // With `missing` nothing has created this folder yet, and the link needs it.
    QDir().mkpath(app.filePath(QStringLiteral("Contents/MacOS")));
    // The relative target still resolves after the folder is moved or unpacked elsewhere.
    QFile::link(QStringLiteral("../Resources/about.txt"), app.filePath(QStringLiteral("Contents/MacOS/about.txt")));
    QFile::remove(app.filePath(QStringLiteral("Contents/Resources/update-signing-key.gpg")));
    QFile::copy(m_keyring, app.filePath(QStringLiteral("Contents/Resources/update-signing-key.gpg")));
}

void ReleaseSigner::makeApp(const QString& folder, const QString& version, const QString& marker) const
{
    writeApp(folder, version, marker);
    // A new random name keeps the output of repeated calls apart.
    release(folder, version, m_dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

QString ReleaseSigner::release(const QString& folder, const QString& version, const QString& output) const
{
    const QStringList written =
        run(QStringLiteral(VORN_SOURCE_DIR "/scripts/release"),
            {QStringLiteral("--key"), keyID(), QStringLiteral("--gnupg-home"), m_home, QStringLiteral("--app"), folder,
             QStringLiteral("--version"), version, QStringLiteral("--arch"), QSysInfo::currentCpuArchitecture(), output})
            .split(u'\n', Qt::SkipEmptyParts);
    // The script's first non-empty line is the archive's path; value(0) gives an empty string if
    // it printed nothing.
    return written.value(0);
}

void ReleaseSigner::signManifest(const QString& folder, const QString& version) const
{
    const QString manifest = QDir(folder).filePath(QLatin1String(UpdateManifest::fileName));
    // The old manifest and signature go first, so the folder is read without them.
    QFile::remove(manifest);
    QFile::remove(manifest + QStringLiteral(".sig"));
    write(manifest, UpdateManifest::of(folder, QLatin1String(UpdateManifest::appIdentifier), version).encoded());
    sign(manifest);
}

void ReleaseSigner::repack(const QString& folder, const QString& archivePath) const
{
    QDir().mkpath(QFileInfo(archivePath).absolutePath());
    // The transform turns ./Contents into Vorn/Contents. Its flag S spares link targets; without
    // it ../Resources/about.txt would become Vorn./Resources/about.txt.
    run(QStringLiteral("tar"), {QStringLiteral("--create"), QStringLiteral("--gzip"), QStringLiteral("--file"),
                                archivePath, QStringLiteral("--directory"), folder,
                                QStringLiteral("--transform=s,^\\.,Vorn,S"), QStringLiteral(".")});
    sign(archivePath);
}

void ReleaseSigner::sign(const QString& file) const
{
    gpg({QStringLiteral("--output"), file + QStringLiteral(".sig"), QStringLiteral("--detach-sign"), file});
}

void ReleaseSigner::exportKey(const QString& path, bool armoured, bool secret) const
{
    QStringList arguments {QStringLiteral("--output"), path};
    if (armoured)
        arguments << QStringLiteral("--armor");
    arguments << (secret ? QStringLiteral("--export-secret-keys") : QStringLiteral("--export")) << keyID();
    gpg(arguments);
}

// Computes paths and creates nothing. The keyring lies in the signer's temporary folder, so the
// signer has to outlive the site's use.
UpdateSite temporarySite(const QString& root, const ReleaseSigner& signer)
{
    const QDir folder(root);
    return {folder.filePath(QStringLiteral("Vorn")), folder.filePath(QStringLiteral("jobs")), signer.keyring()};
}
