/*
 * Installs launcher scripts that run the bundle's tools and works out whether a terminal can
 * already find them. Set-up writes the scripts first, then looks through links, the process's
 * PATH, the shared bin folders and the shell start-up files to choose a result. Adding the PATH
 * block and removing an old link are separate steps for the caller to take on that result. The
 * begin marker ties the block to its later detection, and the fixed head of the script does the
 * same for recognising the shim folder.
 */
#include "Config/ShellEnvWriter.h"

#include "Config/AppConfig.h"
#include "Config/PrivateFolder.h"
#include "Shared/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions kShimMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

QString home(const QString& relative)
{
    return QDir(QDir::homePath()).filePath(relative);
}

QString shimFolder() { return home(QStringLiteral(".vorn/bin")); }
QString clusterShim() { return home(QStringLiteral(".vorn/bin/vorn-cluster-python")); }
QString bundleTool(const QString& bundle) { return QDir(bundle).filePath(QStringLiteral("Contents/MacOS/vorn-cli")); }
QString bundleCluster(const QString& bundle) { return QDir(bundle).filePath(QStringLiteral("Contents/MacOS/vorn-cluster-python")); }
QString prefsFile() { return QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("cli-path-prefs.json")); }

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Single-quoted for sh; a quote inside becomes '"'"'.
QString shellQuoted(const QString& text)
{
    QString escaped = text;
    // The quote is closed, a double-quoted ' is added and the quote reopened, so it's becomes
    // 'it'"'"'s'.
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\"'\"'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

void writeLauncherShim(const QString& at, const QString& target)
{
    AtomicFile::write(at, ShellEnvWriter::launcherShimText(target), kShimMode);
}

// The link's destination as written, without resolving it.
std::optional<QString> linkText(const QString& path)
{
    QByteArray buffer(4096, '\0');
    // readlink adds no terminating zero, so the returned length decides where the name ends. It
    // fails on anything but a symbolic link, which gives nullopt.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (length < 0)
        return std::nullopt;
    return QFile::decodeName(buffer.left(length));
}

bool isLegacyPublicLink(const QString& path)
{
    // Compares the text stored in the link, so one that reaches the shim by a relative path or
    // through another link does not match.
    return linkText(path) == ShellEnvWriter::cliShimURL();
}

std::optional<QString> firstCLIPathInCurrentPath()
{
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString candidate = QDir(folder).filePath(QStringLiteral("vorn"));
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool isAppCLI(const QString& candidate, const QStringList& appCLIs)
{
    // Both sides are resolved through their links, so a link to the shim or to the bundle's tool
    // counts as the application's own. A missing file or dangling link resolves to an empty path
    // and is turned away first, or two missing files would compare equal.
    const QString resolved = QFileInfo(candidate).canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    for (const QString& tool : appCLIs)
        if (QFileInfo(tool).canonicalFilePath() == resolved)
            return true;
    return false;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole content of a start-up file that is about to be replaced; one that
// exists but cannot be read fails, since writing the block alone would wipe it.
QByteArray existingContent(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    // A failed open and a read that broke off midway both end here, so partial content is not
    // written back.
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw VornError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    return content;
}

// Works on the file's bytes, so a file that is not UTF-8 keeps its content.
// A symbolic link is written through to its target.
void appendRawBlock(const QString& path, const QByteArray& block)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw VornError(QStringLiteral("Could not create the folder %1").arg(folder));
    QByteArray text = existingContent(path);
    // Without this newline, a last line such as "alias a=b" would run into the block's first line.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    text += block;
    if (!text.endsWith('\n'))
        text += '\n';
    AtomicFile::write(path, text);
}

}

const QString ShellEnvWriter::cliShimBeginMarker = QStringLiteral("# Vorn: CLI shim path begin");

ShellEnvWriter::WriterError::WriterError(const QString& wrapperPath)
    : VornError(QStringLiteral("App-bundle CLI wrapper is not executable: ") + wrapperPath)
{
}

QString ShellEnvWriter::cliShimURL()
{
    return home(QStringLiteral(".vorn/bin/vorn"));
}

QString ShellEnvWriter::cliShimFolder()
{
    return shimFolder();
}

bool ShellEnvWriter::isOwnShimFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return false;
    // Everything a shim says before the line that names its target.
    const QByteArray text = launcherShimText(QString());
    // The head is the same for every target, so shims written for a bundle at another path are
    // still recognised. Changing the script text before "exec " makes folders with earlier shims
    // fail this test.
    const QByteArray head = text.left(text.lastIndexOf("exec "));
    const QStringList names = {QStringLiteral("vorn"), QStringLiteral("vorn-cluster-python")};
    // Hidden and System bring in dot files, dangling links and special files, so that these also
    // disqualify the folder. An empty folder passes.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return std::all_of(entries.begin(), entries.end(), [&](const QFileInfo& entry) {
        return names.contains(entry.fileName()) && entry.isFile() && !entry.isSymLink()
            && entry.size() < 64 * 1024 && readBytes(entry.filePath()).startsWith(head);
    });
}

QStringList ShellEnvWriter::publicBinDirs()
{
    return {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin")};
}

QStringList ShellEnvWriter::candidateFiles()
{
    QStringList files;
    // The order matters: ensureCLIPathExport falls back to the first of these that exists.
    for (const char* name : {".zshrc", ".zprofile", ".zshenv", ".bashrc", ".bash_profile", ".profile"})
        files << home(QString::fromLatin1(name));
    return files;
}

QString ShellEnvWriter::primaryFile()
{
    const QString shell = qEnvironmentVariable("SHELL");
    if (shell.contains(QStringLiteral("zsh")))
        return home(QStringLiteral(".zshrc"));
    // Terminals on Linux start interactive non-login shells, which read ~/.bashrc.
    if (shell.contains(QStringLiteral("bash")))
        return home(QStringLiteral(".bashrc"));
    // For another shell, or when SHELL is unset, the empty result leaves the choice to the caller.
    return {};
}

bool ShellEnvWriter::shellPathExportAlreadyInstalled()
{
    const QByteArray marker = cliShimBeginMarker.toUtf8();
    for (const QString& file : candidateFiles())
        if (QFileInfo::exists(file) && readBytes(file).contains(marker))
            return true;
    return false;
}

// The script exports the base path saved in the data folder, if there is one, then replaces itself
// with the target, so the tool receives the arguments unchanged and its exit status reaches the
// caller. The saved line counts only when a newline ends it, because read reports failure
// otherwise and the variable is emptied.
QByteArray ShellEnvWriter::launcherShimText(const QString& target)
{
    const QString text = QStringLiteral(
        "#!/bin/sh\n"
        "BOOTSTRAP=\"${XDG_DATA_HOME:-$HOME/.local/share}/Vorn/base-path\"\n"
        "if [ -r \"$BOOTSTRAP\" ]; then\n"
        "    IFS= read -r VORN_BASE_PATH < \"$BOOTSTRAP\" || VORN_BASE_PATH=\"\"\n"
        "    if [ -n \"$VORN_BASE_PATH\" ]; then\n"
        "        export VORN_BASE_PATH\n"
        "    fi\n"
        "fi\n"
        "exec %1 \"$@\"").arg(shellQuoted(target));
    return text.toUtf8();
}

QByteArray ShellEnvWriter::pathBlock()
{
    // The marker must stay in the block, since its presence is what prevents a second one being
    // appended. Wrapping PATH in colons lets one pattern match the folder at the start, middle or
    // end, so a file sourced twice adds it once. $HOME is left for the shell to expand.
    return cliShimBeginMarker.toUtf8() + "\n"
        "case \":$PATH:\" in\n"
        "  *\":$HOME/.vorn/bin:\"*) ;;\n"
        "  *) export PATH=\"$HOME/.vorn/bin:$PATH\" ;;\n"
        "esac\n"
        "# Vorn: CLI shim path end\n";
}

CLISetupResult ShellEnvWriter::ensureCLIShim(const QString& appBundle)
{
    return ensureCLIShim(appBundle, publicBinDirs());
}

CLISetupResult ShellEnvWriter::ensureCLIShim(const QString& appBundle, const QStringList& binDirs)
{
    // ~/.vorn is also the default base path, which holds the server's key.
    PrivateFolder::createOrThrow(home(QStringLiteral(".vorn")));
    if (!QDir().mkpath(shimFolder()))
        throw VornError(QStringLiteral("Could not create the folder %1").arg(shimFolder()));

    // The path goes into the script, which may be run from any working directory, so it has to be
    // absolute.
    const QString tool = QFileInfo(bundleTool(appBundle)).absoluteFilePath();
    if (!isExecutableFile(tool))
        throw WriterError(tool);
    writeLauncherShim(cliShimURL(), tool);

    const QString cluster = QFileInfo(bundleCluster(appBundle)).absoluteFilePath();
    if (isExecutableFile(cluster)) {
        try {
            writeLauncherShim(clusterShim(), cluster);
        } catch (const VornError&) {
            // The cluster launcher is optional; the main shim is what counts.
        }
    }

    // This comes before the checks below because such a link now resolves to the shim just
    // written, and isAppCLI would report it as ready.
    for (const QString& dir : binDirs) {
        const QString link = QDir(dir).filePath(QStringLiteral("vorn"));
        if (isLegacyPublicLink(link))
            return CLISetupResult::legacyPublicLink(link, shellPathExportAlreadyInstalled());
    }

    const QStringList appCLIs = {cliShimURL(), tool};
    if (const auto found = firstCLIPathInCurrentPath(); found && isAppCLI(*found, appCLIs))
        return CLISetupResult::ready(*found);

    QStringList notes;
    // The process's PATH can differ from a terminal's, so the shared folders are checked directly
    // too. Notes about other installs reach the user only if no later check finds the tool ready.
    for (const QString& dir : binDirs) {
        const QString candidate = QDir(dir).filePath(QStringLiteral("vorn"));
        if (!isExecutableFile(candidate))
            continue;
        if (isAppCLI(candidate, appCLIs))
            return CLISetupResult::ready(candidate);
        notes << candidate + QStringLiteral(" is a different vorn install.");
    }

    // The block may be in place although this process started without it in its PATH.
    if (shellPathExportAlreadyInstalled())
        return CLISetupResult::ready(cliShimURL());
    return CLISetupResult::needsPathExport(notes.join(QLatin1Char('\n')));
}

void ShellEnvWriter::ensureCLIPathExport()
{
    if (shellPathExportAlreadyInstalled())
        return;
    QString target = primaryFile();
    if (target.isEmpty()) {
        for (const QString& file : candidateFiles()) {
            if (QFileInfo::exists(file)) {
                target = file;
                break;
            }
        }
    }
    if (target.isEmpty())
        target = home(QStringLiteral(".zshrc"));
    appendRawBlock(target, pathBlock());
}

void ShellEnvWriter::removeLegacyPublicLink(const QString& path)
{
    if (!isLegacyPublicLink(path))
        return;
    // Removing a link leaves its target alone, so the shim stays.
    QFile link(path);
    if (!link.remove())
        throw VornError(QStringLiteral("Could not remove %1: %2").arg(path, link.errorString()));
}

void ShellEnvWriter::writeCLIPathPrefs(const CLIPathPrefs& prefs)
{
    const QJsonObject object{{QStringLiteral("suppressShellPathPrompt"), prefs.suppressShellPathPrompt}};
    try {
        AtomicFile::write(prefsFile(), QJsonDocument(object).toJson(QJsonDocument::Compact));
    } catch (const VornError&) {
        // The question is simply asked again next launch.
    }
}

CLIPathPrefs ShellEnvWriter::readCLIPathPrefs()
{
    // A missing or malformed file yields an undefined value, and a string "true" is not a boolean,
    // so each of these reads as not suppressed.
    const QJsonValue value = QJsonDocument::fromJson(readBytes(prefsFile())).object().value(QStringLiteral("suppressShellPathPrompt"));
    return CLIPathPrefs{value.isBool() && value.toBool()};
}
