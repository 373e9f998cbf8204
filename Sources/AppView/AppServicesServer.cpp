// The server's endpoint, storage and base-path changes of AppServices.
#include "AppView/AppServices.h"

#include "AppView/Utils/ServerSettingsText.h"
#include "Config/JsonText.h"
#include "Config/ShellEnvWriter.h"
#include "Net/VORNClient.h"
#include "Shared/AtomicFile.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Shared/TestHarness.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCborArray>
#include <QCborMap>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using ServerSettingsText::normalizedPath;

namespace {

// Hidden and System make dot files, broken links and special files count too, so a folder holding
// just those is not taken for empty.
constexpr QDir::Filters kEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// Other states, such as a server still on its way up or down, count as not idle.
bool isIdle(const ServerProcess::State& state)
{
    return state.kind == ServerProcess::State::Kind::stopped || state.kind == ServerProcess::State::Kind::failed;
}

// Normalised in the same way as a new base path, so that migrateBasePath can compare the two as
// plain text.
QString defaultBasePath()
{
    return normalizedPath(QDir::home().filePath(QStringLiteral(".vorn")));
}

// The entries that make a destination not empty. The shim folder ~/.vorn/bin
// does not count: it is ours and is written again after the move, so a move
// back to ~/.vorn is not refused because of it.
QStringList destinationEntries(const QString& folder)
{
    QStringList entries = QDir(folder).entryList(kEntries, QDir::Name);
    const QString bin = QDir(folder).filePath(QStringLiteral("bin"));
    // The exception covers a folder whose single entry is bin. If bin and models are both there,
    // both are reported and the move is refused.
    if (entries == QStringList{QStringLiteral("bin")} && bin == ShellEnvWriter::cliShimFolder()
        && ShellEnvWriter::isOwnShimFolder(bin))
        entries.clear();
    return entries;
}

// Removes a destination that holds nothing (or only our shim folder), so the
// old base can be renamed onto its path.
void clearEmptyDestination(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    // Relies on refuseImpossibleMove having just passed for this folder: that has ruled out
    // entries other than our own shim folder. The rmdir below removes an empty folder and fails on
    // a filled one, so a file that appeared in between is kept.
    const QString bin = QDir(folder).filePath(QStringLiteral("bin"));
    if (ShellEnvWriter::isOwnShimFolder(bin))
        QDir(bin).removeRecursively();
    QDir().rmdir(folder);
}

QString nearestExistingFolder(QString path)
{
    // Climbs one parent at a time: for /data/a/b with just /data present it gives /data. The
    // second test ends the loop at the root, which is its own parent.
    while (!QFileInfo(path).isDir() && QFileInfo(path).path() != path)
        path = QFileInfo(path).path();
    return path;
}

QString emptyBasePathMessage()
{
    return localized("server.error.base_path_empty", "Base path cannot be empty.",
                     "Apply refused: the Base Path field is blank");
}

// Relocates `object[key]` when it is a non-empty text.
void relocateText(QCborMap& object, const QString& key, const QString& oldBase, const QString& newBase)
{
    // A missing key reads as an undefined value, which is no string, so no key is added to the
    // file.
    const QCborValue value = object.value(key);
    if (value.isString() && !value.toString().isEmpty())
        object[key] = AppServices::relocate(value.toString(), oldBase, newBase);
}

// Applies `change` to the object `root[name]` when it is one. Replacing a
// member keeps its place, so the file's order survives.
template<typename Change>
void inSection(QCborMap& root, const QString& name, Change change)
{
    if (!root.value(name).isMap())
        return;
    // The map is a copy, so the changed section has to be stored back under its name.
    QCborMap section = root.value(name).toMap();
    change(section);
    root[name] = section;
}

}

AppServices::BasePathChangeError::BasePathChangeError(Kind kind, QString description)
    : VornError(std::move(description))
    , m_kind(kind)
{
}

AppServices::BasePathChangeError AppServices::BasePathChangeError::destinationNotEmpty(const QString& path,
                                                                                     const QStringList& entries)
{
    const qsizetype count = entries.size();
    // The closing bracket comes last so that the ellipsis can go before it. Six entries a to f in
    // /x give "/x (6 items: a, b, c, d, …)", and a single one gives "/x (1 item: a)".
    QString what = QStringLiteral("%1 (%2 item%3: %4").arg(path).arg(count).arg(count == 1 ? "" : "s",
                                                                                 entries.mid(0, 4).join(", "));
    if (count >= 5)
        what += QStringLiteral(", …");
    what += QLatin1Char(')');
    return {Kind::destinationNotEmpty,
            localized("server.error.base_path_not_empty", "%1 already exists and isn't empty. Pick an unused folder.",
                      "Base path move refused; %1 names the folder and its first entries")
                .arg(what)};
}

AppServices::BasePathChangeError AppServices::BasePathChangeError::moveFailed(const QString& reason)
{
    return {Kind::moveFailed,
            localized("server.error.base_path_move_failed", "Move failed: %1", "Base path move failed; %1 is why")
                .arg(reason)};
}

AppServices::BasePathChangeError AppServices::BasePathChangeError::sameAsCurrent()
{
    return {Kind::sameAsCurrent,
            localized("server.error.base_path_unchanged", "Base path is unchanged.",
                      "Storage change refused: nothing differs")};
}

QCoro::Task<> AppServices::applyServerEndpoint(std::optional<QString> host, std::optional<qint64> port)
{
    // The work runs as a step of the lifecycle, and the arguments are captured by value because
    // the step may start after the caller's own values are gone.
    auto running = m_lifecycle.run([this, host, port] { return doApplyServerEndpoint(host, port); });
    co_await running;
}

QCoro::Task<> AppServices::applyStorageChanges(std::optional<QString> basePath, std::optional<QString> modelDir,
                                               std::optional<QStringList> modelDirs, std::optional<qint64> port,
                                               std::optional<QString> host)
{
    auto running = m_lifecycle.run([=, this] { return doApplyStorageChanges(basePath, modelDir, modelDirs, port, host); });
    co_await running;
}

QCoro::Task<> AppServices::restartServer()
{
    auto running = m_lifecycle.run([this] { return doRestartServer(); });
    co_await running;
}

void AppServices::refuseExposureWithoutKey(const std::optional<QString>& host) const
{
    // A key of blanks counts as no key. Without a host the address is not being changed, so there
    // is nothing to refuse.
    const bool hasKey = m_config.apiKey && !m_config.apiKey->trimmed().isEmpty();
    if (host && ServerSettingsText::listensOnEveryInterface(*host) && !hasKey)
        throw VornError(localized("server.error.host_needs_api_key",
                                  "Listening on every network interface needs an API key. Set one under Security first.",
                                  "Listen address refused: the admin API would be open to the network"));
}

QCoro::Task<> AppServices::doApplyServerEndpoint(std::optional<QString> host, std::optional<qint64> port)
{
    refuseExposureWithoutKey(host);
    // Read before the stop, because stopping changes the mirrored state and a server that had been
    // running would then look idle.
    const bool idle = isIdle(m_serverState);
    const QString newHost = host.value_or(m_config.bindAddress);
    const qint64 newPort = port.value_or(m_config.port);
    if (idle)
        AppConfig::saveServerEndpoint(m_config.basePath, host, port);
    // The server is not owned here and can be destroyed while the stop is awaited. The QPointer
    // turns null in that case, and the method ends before it touches the configuration or the
    // client.
    QPointer<ServerProcess> server = m_server;
    if (server) {
        auto stopping = server->stop();
        co_await stopping;
        if (!server)
            co_return;
        server->reconfigure(newHost, newPort, std::nullopt);
        // The server reads its endpoint from the file when it starts; it is
        // written here too, in case the running server did not save it.
        if (!idle)
            AppConfig::saveServerEndpoint(m_config.basePath, host, port);
    }
    // Copied after the wait, not before it, so that changes made to the configuration in the
    // meantime are not overwritten with old values.
    AppConfig next = m_config;
    next.bindAddress = newHost;
    next.port = newPort;
    setConfig(next);
    copyEndpointIntoClient(newHost, newPort);
    // A server that was stopped or failed stays that way; the new endpoint waits for its next
    // start.
    if (!idle && server)
        server->start();
}

QCoro::Task<> AppServices::doApplyStorageChanges(std::optional<QString> basePath, std::optional<QString> modelDir,
                                                 std::optional<QStringList> modelDirs, std::optional<qint64> port,
                                                 std::optional<QString> host)
{
    const std::optional<QString> newBase = basePath ? std::optional(normalizedPath(*basePath)) : std::nullopt;
    if (newBase && newBase->isEmpty())
        throw VornError(emptyBasePathMessage());
    // A list in modelDirs wins over the single modelDir. A blank modelDir is ignored and leaves
    // newDirs absent, which means the directories stay as they are.
    std::optional<QStringList> newDirs;
    if (modelDirs)
        newDirs = cleanedModelDirs(*modelDirs);
    else if (modelDir && !modelDir->trimmed().isEmpty())
        newDirs = QStringList{normalizedPath(modelDir->trimmed())};
    // Both sides are normalised, so another spelling of the same folder does not trigger a move.
    // The directories are compared in the same way below.
    const bool baseChanges = newBase && *newBase != normalizedPath(m_config.basePath);
    const bool dirsChange = newDirs && *newDirs != cleanedModelDirs(m_config.effectiveModelDirs());
    if (!baseChanges && !dirsChange)
        throw BasePathChangeError::sameAsCurrent();
    // These refusals, like the ones above, come before the stop, so a request turned down here
    // leaves a running server undisturbed.
    refuseExposureWithoutKey(host);
    if (baseChanges)
        refuseImpossibleMove(normalizedPath(m_config.basePath), *newBase);

    QPointer<ServerProcess> server = m_server;
    if (server) {
        auto stopping = server->stop();
        co_await stopping;
    }
    // The move comes first: it re-roots the current model directories, and directories given
    // explicitly then replace that result. The next blocks each take a fresh copy of m_config
    // because the move has set a new one.
    if (baseChanges) {
        auto migrating = migrateBasePath(*newBase);
        co_await migrating;
    }
    if (dirsChange) {
        AppConfig next = m_config;
        next.setModelDirs(*newDirs);
        // Saved before it is set, so if the save throws, the configuration in memory keeps its
        // former directories.
        next.save();
        setConfig(next);
    }
    if (port || host) {
        AppConfig next = m_config;
        next.port = port.value_or(next.port);
        next.bindAddress = host.value_or(next.bindAddress);
        AppConfig::saveServerEndpoint(next.basePath, host, port);
        setConfig(next);
        copyEndpointIntoClient(next.bindAddress, next.port);
    }
    if (server) {
        // m_config.basePath already names the new folder if there was a move. Unlike in
        // doApplyServerEndpoint, the server is started here even if it was stopped before.
        server->reconfigure(host, port, m_config.basePath);
        server->start();
    }
}

QCoro::Task<> AppServices::doRestartServer()
{
    QPointer<ServerProcess> server = m_server;
    if (!server)
        co_return;
    auto stopping = server->stop();
    co_await stopping;
    if (server)
        server->start();
}

// Moves the data folder, then records the new place in the configuration, in settings.json and in
// the shims. Failures up to and including the move are thrown and leave the configuration on the
// old base. Once the data has moved, a failed save or a failed rewrite of settings.json is just
// logged, since the files are already at the new path. The caller stops the server beforehand and
// passes a normalised path.
QCoro::Task<> AppServices::migrateBasePath(QString newBase)
{
    const QString oldBase = normalizedPath(m_config.basePath);
    // Just the parent is created, as the old folder itself is to be renamed to the new path.
    const QString parent = QFileInfo(newBase).absolutePath();
    if (!QDir().mkpath(parent))
        throw VornError(QStringLiteral("Could not create the folder %1.").arg(parent));

    // The server's stop took a while: the destination is looked at again.
    refuseImpossibleMove(oldBase, newBase);
    clearEmptyDestination(newBase);
    if (QFileInfo(oldBase).isDir()) {
        // A move to another device copies the whole tree (models included):
        // it runs off the main thread, which only waits for its outcome.
        auto moving = QtConcurrent::run([oldBase, newBase, rename = renameFolder]() -> std::optional<QString> {
            // The worker uses copies of the paths and of renameFolder, not this object. A failure
            // travels back as text in the result, so it does not depend on how Qt carries
            // exceptions between threads; nullopt means success.
            try {
                ServerFolderMove::move(oldBase, newBase, rename);
                return std::nullopt;
            } catch (const VornError& error) {
                return error.description();
            }
        });
        const std::optional<QString> failure = co_await moving;
        if (failure) {
            rewriteCLIShims();  // the shim folder may have been cleared off the destination
            throw BasePathChangeError::moveFailed(*failure);
        }
    } else if (!QDir().mkpath(newBase)) {
        rewriteCLIShims();
        throw BasePathChangeError::moveFailed(QStringLiteral("Could not create the folder %1.").arg(newBase));
    }

    // The default location is passed as nullopt, any other as its path.
    AppConfig::persistBasePath(newBase == defaultBasePath() ? std::nullopt : std::optional(newBase));
    AppConfig next = m_config;
    next.basePath = newBase;
    QStringList dirs;
    // Directories inside the old base moved with it and get new paths, while those elsewhere, such
    // as another disk, keep theirs.
    for (const QString& dir : m_config.effectiveModelDirs())
        dirs << relocate(dir, oldBase, newBase);
    next.setModelDirs(dirs);
    try {
        next.save();
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: could not save the moved configuration:" << error.description();
    }
    // Set even if the save failed, as the rest of the application has to use the folder where the
    // data now is.
    setConfig(next);
    try {
        relocateOrphanPaths(QDir(newBase).filePath(QStringLiteral("settings.json")), oldBase, newBase);
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: relocateOrphanPaths failed:" << error.description();
    }
    rewriteCLIShims();
}

// Runs twice for a move: before the server stops, so that a hopeless request costs no downtime,
// and again right before the move. It does not catch equal paths; the caller has compared those
// already.
void AppServices::refuseImpossibleMove(const QString& oldBase, const QString& newBase)
{
    // The added slash limits the match to whole folder names: with /a/vorn as the old base,
    // /a/vorn/new is refused but /a/vorn-new is not.
    if (newBase.startsWith(oldBase.endsWith(QLatin1Char('/')) ? oldBase : oldBase + QLatin1Char('/')))
        throw BasePathChangeError::moveFailed(
            localized("server.error.base_path_inside_current", "%1 is inside the current base path.",
                      "Base path move refused: the folder cannot move into itself; %1 is the new path")
                .arg(newBase));
    const QFileInfo destination(newBase);
    // exists() follows links and is false for a broken one, so links are asked about separately. A
    // link is refused even if it leads to an empty folder, and an unreadable folder is refused
    // because its contents can't be listed.
    if (destination.exists() || destination.isSymLink()) {
        if (!destination.isDir() || destination.isSymLink() || !destination.isReadable())
            throw BasePathChangeError::moveFailed(
                QStringLiteral("%1 is in the way and is not an empty folder.").arg(newBase));
        const QStringList entries = destinationEntries(newBase);
        if (!entries.isEmpty())
            throw BasePathChangeError::destinationNotEmpty(newBase, entries);
    }
    // A folder made and removed again is the one test that also holds for a
    // read-only mount, an ACL or a special file system.
    const QString writable = nearestExistingFolder(destination.absolutePath());
    // The temporary folder is deleted again as soon as the condition has been evaluated. The
    // folder tested is the closest existing one above the destination, since its parent may not
    // have been made yet.
    if (!QTemporaryDir(QDir(writable).filePath(QStringLiteral(".vorn-move-XXXXXX"))).isValid())
        throw BasePathChangeError::moveFailed(
            localized("server.error.base_path_not_writable", "You can't write to %1.",
                      "Base path move refused: the folder that would hold the new base is read-only; %1 is it")
                .arg(writable));
}

void AppServices::rewriteCLIShims() const
{
    if (TestHarness::isActive())
        return;
    // Errors stop here, so a call made just before a moveFailed is thrown does not replace the
    // real reason, and a finished move is not reported as failed.
    try {
        ShellEnvWriter::ensureCLIShim(cliShimBundle);
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: CLI shim setup failed —" << error.description();
    }
}

QString AppServices::relocate(const QString& path, const QString& oldBase, const QString& newBase)
{
    if (path.isEmpty())
        return path;
    const QString normalized = normalizedPath(path);
    const QString base = normalizedPath(oldBase);
    if (normalized == base)
        return newBase;
    // With /a/old as the base the prefix is /a/old/, so /a/old/models has "models" left and
    // becomes /b/new/models under /b/new. /a/older/x does not match and is returned as it was
    // given, not in its normalised form.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (normalized.startsWith(prefix))
        return QDir(newBase).filePath(normalized.mid(prefix.size()));
    return path;
}

// Reads the whole file, changes the folder keys in memory and writes it back in one go. A missing
// file or a root that is no object is skipped, whereas an unreadable file or invalid JSON throws
// before anything is written.
void AppServices::relocateOrphanPaths(const QString& file, const QString& oldBase, const QString& newBase)
{
    qCInfo(lcApp).noquote() << QStringLiteral("Vorn: relocateOrphanPaths in=%1 old=%2 new=%3").arg(file, oldBase, newBase);
    QFile input(file);
    if (!input.exists()) {
        qCInfo(lcApp) << "Vorn: relocateOrphanPaths skipped — file does not exist";
        return;
    }
    if (!input.open(QIODevice::ReadOnly))
        throw VornError(QStringLiteral("Could not read %1: %2").arg(file, input.errorString()));
    const QByteArray text = input.readAll();
    // readAll has no failure result of its own, so a read that broke off shows in error() alone.
    // Without this test a partial text would go to the parser.
    if (input.error() != QFileDevice::NoError)
        throw VornError(QStringLiteral("Could not read %1: %2").arg(file, input.errorString()));
    // The kind-keeping parser: the server's reals, big integers, key order and
    // keys of its own come back as they were.
    QCborValue document;
    try {
        document = JsonText::parse(text);
    } catch (const VornError& error) {
        throw VornError(QStringLiteral("%1 is not valid JSON: %2").arg(file, error.description()));
    }
    if (!document.isMap()) {
        qCInfo(lcApp) << "Vorn: relocateOrphanPaths skipped — root is not an object";
        return;
    }
    QCborMap root = document.toMap();
    inSection(root, QStringLiteral("model"), [&](QCborMap& model) {
        const QCborValue dirs = model.value(QStringLiteral("model_dirs"));
        const QCborArray list = dirs.toArray();
        // The list is re-rooted as a whole or left alone: one entry that is no text keeps it
        // unchanged. The isArray test is needed because toArray gives an empty list for other
        // kinds, and all_of is true for an empty list.
        const bool allTexts = dirs.isArray() && std::all_of(list.begin(), list.end(), [](const QCborValue& v) {
                                  return v.isString();
                              });
        if (allTexts) {
            QCborArray moved;
            for (const QCborValue& dir : list)
                moved.append(relocate(dir.toString(), oldBase, newBase));
            model[QStringLiteral("model_dirs")] = moved;
        }
        relocateText(model, QStringLiteral("model_dir"), oldBase, newBase);
    });
    inSection(root, QStringLiteral("cache"), [&](QCborMap& cache) {
        relocateText(cache, QStringLiteral("ssd_cache_dir"), oldBase, newBase);
    });
    inSection(root, QStringLiteral("logging"), [&](QCborMap& logging) {
        relocateText(logging, QStringLiteral("log_dir"), oldBase, newBase);
    });
    const QByteArray bytes = JsonText::pretty(root);
    AtomicFile::write(file, bytes);
    qCInfo(lcApp).noquote() << QStringLiteral("Vorn: relocateOrphanPaths wrote %1 bytes").arg(bytes.size());
}

// Used for both the requested and the current directories, so that doApplyStorageChanges compares
// lists in the same form.
QStringList AppServices::cleanedModelDirs(const QStringList& dirs)
{
    return ServerSettingsText::normalizedModelDirs(dirs);
}
