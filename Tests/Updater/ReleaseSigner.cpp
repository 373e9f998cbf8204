#include "ReleaseSigner.h"

#include "Updater/UpdateManifest.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
}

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

}

ReleaseSigner::ReleaseSigner()
    : m_home(m_dir.filePath(QStringLiteral("gnupg")))
    , m_keyring(m_dir.filePath(QStringLiteral("release-key.gpg")))
{
    QDir().mkpath(m_home);
    QFile::setPermissions(m_home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    gpg({QStringLiteral("--quick-gen-key"), QStringLiteral("Vorn Test Releases <releases@vorn.invalid>"),
         QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")});
    gpg({QStringLiteral("--output"), m_keyring, QStringLiteral("--export")});
}

ReleaseSigner::~ReleaseSigner()
{
    QProcess::execute(QStringLiteral("gpgconf"),
                      {QStringLiteral("--homedir"), m_home, QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
}

void ReleaseSigner::gpg(const QStringList& arguments) const
{
    run(QStringLiteral("gpg"), QStringList {QStringLiteral("--homedir"), m_home, QStringLiteral("--batch"),
                                            QStringLiteral("--yes"), QStringLiteral("--pinentry-mode"),
                                            QStringLiteral("loopback"), QStringLiteral("--passphrase"), QString()} +
                                   arguments);
}

void ReleaseSigner::makeApp(const QString& folder, const QString& version, const QString& marker) const
{
    const QDir app(folder);
    const QByteArray script = "#!/bin/sh\necho \"" + version.toUtf8() + " $*\" >> '" + marker.toUtf8() + "'\n";
    write(app.filePath(QStringLiteral("Contents/MacOS/vorn")), marker.isEmpty() ? "#!/bin/sh\n" : script,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    write(app.filePath(QStringLiteral("Contents/Resources/about.txt")), "Vorn " + version.toUtf8() + "\n");
    QFile::link(QStringLiteral("../Resources/about.txt"), app.filePath(QStringLiteral("Contents/MacOS/about.txt")));
    signManifest(folder, version);
}

void ReleaseSigner::signManifest(const QString& folder, const QString& version) const
{
    const QString manifest = QDir(folder).filePath(QLatin1String(UpdateManifest::fileName));
    write(manifest, UpdateManifest::of(folder, QLatin1String(UpdateManifest::appIdentifier), version).encoded());
    sign(manifest);
}

void ReleaseSigner::archive(const QString& folder, const QString& archivePath) const
{
    run(QStringLiteral("tar"), {QStringLiteral("--create"), QStringLiteral("--gzip"), QStringLiteral("--file"),
                                archivePath, QStringLiteral("--directory"), folder,
                                QStringLiteral("--transform=s,^\\.,Vorn,S"), QStringLiteral(".")});
}

void ReleaseSigner::sign(const QString& file) const
{
    gpg({QStringLiteral("--output"), file + QStringLiteral(".sig"), QStringLiteral("--detach-sign"), file});
}

UpdateSite temporarySite(const QString& root, const ReleaseSigner& signer)
{
    const QDir folder(root);
    return {folder.filePath(QStringLiteral("Vorn")), folder.filePath(QStringLiteral("jobs")), signer.keyring()};
}
