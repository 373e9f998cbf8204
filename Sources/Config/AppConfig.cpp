/*
 * Resolves the server's configuration in layers and writes it back to settings.json in a base
 * folder. That folder comes from VORN_BASE_PATH, else from a pointer file in the application
 * support folder, else it is .vorn in the home folder. load() lays the file's values over the
 * defaults and environment variables over both; a slice of optionals lets absent keys fall
 * through. Saving merges into the parsed file, so keys unknown here survive. On a malformed file
 * load() falls back to defaults, save() keeps a copy and starts afresh, and saveServerEndpoint()
 * throws.
 */
#include "Config/AppConfig.h"

#include "Config/JsonText.h"
#include "Config/PrivateFolder.h"
#include "Shared/AtomicFile.h"
#include "Shared/DecimalText.h"
#include "Shared/Log.h"
#include "Shared/Utf8Text.h"
#include "Shared/VornError.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <cmath>

#include <pwd.h>

namespace {

// settings.json holds the server's API key.
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString settingsFile(const QString& basePath)
{
    return QDir(basePath).filePath(QStringLiteral("settings.json"));
}

// Expands a leading tilde as a shell does. In "~/x" the slash is at 1, so the user is empty and
// the home folder is used; in "~guest/x" it is at 6, so "guest" is looked up and "/x" appended. A
// name without an account leaves the path as it was.
QString expandTilde(const QString& path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;
    const passwd* entry = getpwnam(QFile::encodeName(user).constData());
    return entry ? QFile::decodeName(entry->pw_dir) + rest : path;
}

// The tilde goes first, so that the cleaning also covers the joined home path. A relative path
// stays relative.
QString standardized(const QString& path)
{
    return QDir::cleanPath(expandTilde(path));
}

// A variable that is set but empty counts as unset.
std::optional<QString> nonEmptyEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

QStringList nonBlank(const QStringList& list)
{
    QStringList kept;
    for (const QString& entry : list)
        if (!isBlank(entry))
            kept << entry;
    return kept;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VornError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    QByteArray data = file.readAll();
    // readAll() reports no failure itself, so the error state is checked afterwards; otherwise a
    // partly read file would pass for the whole one.
    if (file.error() != QFileDevice::NoError)
        throw VornError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    return data;
}

QCborValue parseFile(const QString& path)
{
    // Read outside the try block: its errors already name the path, and the handler below would
    // add it a second time.
    const QByteArray data = readFile(path);
    try {
        return JsonText::parse(data);
    } catch (const VornError& error) {
        throw VornError(QStringLiteral("%1: %2").arg(path, error.description()));
    }
}

// Writes the merged file: a new one owner-only, an existing one keeping its mode.
void writeSettings(const QString& path, const QCborMap& root)
{
    const bool exists = QFileInfo::exists(path);
    AtomicFile::write(path, JsonText::pretty(root), exists ? std::nullopt : std::optional(kOwnerOnlyFile));
}

// An existing file the merge cannot read is kept beside the new one: it holds
// the server's settings, which the merge would otherwise wipe.
void keepCorruptCopy(const QString& path, const QString& reason)
{
    // QFile::copy() does not overwrite, so the milliseconds keep copies made in quick succession
    // apart.
    const QString copy = path + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // Throwing here stops the save before the unreadable file is replaced without a copy.
    if (!QFile::copy(path, copy))
        throw VornError(QStringLiteral("%1 cannot be read (%2) and could not be set aside").arg(path, reason));
    qCWarning(lcConfig).noquote() << "Vorn: settings file could not be read; kept a copy at" << copy;
}

// Gives the map that save() builds on: the parsed file, or an empty one when there is no file or
// its contents had to be set aside.
QCborMap existingRootForMerge(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QString reason;
    try {
        const QCborValue root = parseFile(path);
        if (root.isMap())
            return root.toMap();
        reason = QStringLiteral("the top level is not an object");
    } catch (const VornError& error) {
        reason = error.description();
    }
    keepCorruptCopy(path, reason);
    return {};
}

// A section that is missing or not an object reads as empty. On saving, such a value is therefore
// replaced by a new object.
QCborMap section(const QCborMap& root, const QString& name)
{
    const QCborValue value = root.value(name);
    return value.isMap() ? value.toMap() : QCborMap();
}

std::optional<QString> stringAt(const QCborMap& map, const QString& key)
{
    const QCborValue value = map.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<qint64> integerAt(const QCborMap& map, const QString& key)
{
    const QCborValue value = map.value(key);
    if (value.isInteger())
        return value.toInteger();
    // A whole real such as 8000.0 reads as the integer it denotes.
    const double real = value.toDouble();
    // 8000.0 gives 8000, while 8000.5 gives nothing. The bound stays below 2^63, about 9.223e18,
    // because converting a larger double to qint64 is undefined; infinity fails it too, and NaN
    // fails the equality.
    if (value.isDouble() && real == std::trunc(real) && std::abs(real) < 9.2e18)
        return qint64(real);
    return std::nullopt;
}

// A key of another kind than its own is read as absent; the log says so,
// naming it, so that a quoted port does not pass without a word. Once a
// run: the file is read again on every start and by the tray's poller.
template<class Reader>
auto readKey(const QCborMap& map, const QString& section, const QString& key, Reader reader)
{
    auto value = reader(map, key);
    const QCborValue raw = map.value(key);
    // Absent and null keys are ordinary and stay silent; the warning is for a value that is
    // present but was refused by the reader.
    if (!value && !raw.isUndefined() && !raw.isNull()) {
        static QMutex lock;
        static QSet<QString> said;
        const QString name = section + QLatin1Char('.') + key;
        // The set is static, so the lock is what lets several threads read settings at once.
        const QMutexLocker locker(&lock);
        if (!said.contains(name)) {
            said.insert(name);
            qCWarning(lcConfig).noquote() << "Vorn: settings.json key" << name << "is not of its kind and was ignored";
        }
    }
    return value;
}

std::optional<bool> boolAt(const QCborMap& map, const QString& key)
{
    const QCborValue value = map.value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

// One entry of another kind voids the whole list: ["/a", 5] reads as absent, and load() then turns
// to model_dir.
std::optional<QStringList> stringsAt(const QCborMap& map, const QString& key)
{
    const QCborValue value = map.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QCborValue& entry : value.toArray()) {
        if (!entry.isString())
            return std::nullopt;
        strings << entry.toString();
    }
    return strings;
}

}

// Also creates the folder, unlike appSupportPath(), which just names it.
QString AppConfig::appSupportURL()
{
    const QString folder = appSupportPath();
    PrivateFolder::create(folder);
    return folder;
}

QString AppConfig::appSupportPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("Vorn"));
}

QString AppConfig::currentBasePath()
{
    // The environment wins over the pointer file. persistBasePath() sets both, so the running
    // process and the next start agree.
    if (const auto fromEnv = nonEmptyEnv("VORN_BASE_PATH"))
        return standardized(*fromEnv);
    if (const auto fromPointer = readBootstrapBasePath())
        return *fromPointer;
    return QDir(QDir::homePath()).filePath(QStringLiteral(".vorn"));
}

std::optional<QString> AppConfig::readBootstrapBasePath()
{
    QFile file(QDir(appSupportURL()).filePath(QStringLiteral("base-path")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that does not decode, or is blank, counts as no pointer, and the default base path
    // applies.
    const std::optional<QString> text = Utf8Text::decode(file.readAll());
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Trimming removes the newline that writeBootstrapBasePath() appends.
    return standardized(text->trimmed());
}

// Without a path, or with an empty one, the pointer file is removed; its absence is then no error,
// but a failed removal throws.
void AppConfig::writeBootstrapBasePath(const std::optional<QString>& path)
{
    const QString pointer = QDir(appSupportURL()).filePath(QStringLiteral("base-path"));
    if (path && !path->isEmpty()) {
        PrivateFolder::createOrThrow(QFileInfo(pointer).absolutePath());
        AtomicFile::write(pointer, path->toUtf8() + '\n');
        return;
    }
    QFile file(pointer);
    if (file.exists() && !file.remove())
        throw VornError(QStringLiteral("Could not remove %1: %2").arg(pointer, file.errorString()));
}

void AppConfig::persistBasePath(const std::optional<QString>& path)
{
    const bool set = path && !path->isEmpty();
    // The environment is changed before the file, so this process uses the new base path even when
    // the pointer cannot be written. That failure is logged and not passed on.
    if (set)
        qputenv("VORN_BASE_PATH", QFile::encodeName(*path));
    else
        qunsetenv("VORN_BASE_PATH");
    try {
        writeBootstrapBasePath(set ? path : std::nullopt);
    } catch (const VornError& error) {
        qCWarning(lcConfig).noquote() << "Vorn: could not record the base path:" << error.description();
    }
}

AppConfig AppConfig::defaults()
{
    AppConfig config;
    // The order matters: the model folder is derived from the base path, and the list from the
    // model folder.
    config.basePath = currentBasePath();
    config.modelDir = QDir(config.basePath).filePath(QStringLiteral("models"));
    config.modelDirs = {config.modelDir};
    return config;
}

AppConfig AppConfig::load()
{
    AppConfig config = defaults();
    ServerSettingsSlice slice;
    try {
        // A failure leaves the slice empty, so the defaults stand and the environment variables
        // below still apply.
        slice = readSettings(config.basePath);
    } catch (const VornError& error) {
        qCWarning(lcConfig).noquote() << "Vorn: using the default configuration:" << error.description();
    }

    config.bindAddress = slice.bindAddress.value_or(config.bindAddress);
    config.port = slice.port.value_or(config.port);
    config.autoStartOnLaunch = slice.autoStartOnLaunch.value_or(config.autoStartOnLaunch);
    // An empty key means no key, matching save(), which writes an empty string when there is none.
    if (slice.apiKey && !slice.apiKey->isEmpty())
        config.apiKey = slice.apiKey;
    config.hfEndpoint = slice.hfEndpoint.value_or(config.hfEndpoint);

    // The list wins over the single folder, and either way modelDir ends up as the first entry of
    // modelDirs. With ["", "/a"] the blank is dropped and both name "/a".
    const QStringList dirs = nonBlank(slice.modelDirs.value_or(QStringList()));
    if (!dirs.isEmpty()) {
        config.modelDirs = dirs;
        config.modelDir = dirs.first();
    } else if (slice.modelDir && !slice.modelDir->isEmpty()) {
        config.modelDirs = {*slice.modelDir};
        config.modelDir = *slice.modelDir;
    }

    // Applied last, so that the environment overrides the file. The values become part of the
    // object, and a save() of it writes them out.
    if (const auto host = nonEmptyEnv("VORN_HOST"))
        config.bindAddress = *host;
    if (const auto port = DecimalText::toInt64(qEnvironmentVariable("VORN_PORT")))
        config.port = *port;
    if (const auto key = nonEmptyEnv("VORN_API_KEY"))
        config.apiKey = key;
    return config;
}

bool AppConfig::hasExistingConfig()
{
    return QFileInfo::exists(settingsFile(currentBasePath()));
}

// A missing file, or one whose top level is not an object, gives an empty slice; one that cannot
// be read or parsed throws.
AppConfig::ServerSettingsSlice AppConfig::readSettings(const QString& basePath)
{
    const QString path = settingsFile(basePath);
    if (!QFileInfo::exists(path))
        return {};
    const QCborValue root = parseFile(path);
    if (!root.isMap())
        return {};
    const QCborMap server = section(root.toMap(), QStringLiteral("server"));
    const QCborMap auth = section(root.toMap(), QStringLiteral("auth"));
    const QCborMap model = section(root.toMap(), QStringLiteral("model"));
    const QCborMap huggingface = section(root.toMap(), QStringLiteral("huggingface"));

    const QString inServer = QStringLiteral("server");
    ServerSettingsSlice slice;
    slice.bindAddress = readKey(server, inServer, QStringLiteral("host"), stringAt);
    // "host" takes precedence, and "bind_address" is consulted when it is absent or not a string.
    if (!slice.bindAddress)
        slice.bindAddress = readKey(server, inServer, QStringLiteral("bind_address"), stringAt);
    slice.port = readKey(server, inServer, QStringLiteral("port"), integerAt);
    slice.autoStartOnLaunch = readKey(server, inServer, QStringLiteral("auto_start_on_launch"), boolAt);
    slice.apiKey = readKey(auth, QStringLiteral("auth"), QStringLiteral("api_key"), stringAt);
    slice.modelDirs = readKey(model, QStringLiteral("model"), QStringLiteral("model_dirs"), stringsAt);
    slice.modelDir = readKey(model, QStringLiteral("model"), QStringLiteral("model_dir"), stringAt);
    slice.hfEndpoint = readKey(huggingface, QStringLiteral("huggingface"), QStringLiteral("endpoint"), stringAt);
    return slice;
}

void AppConfig::save() const
{
    PrivateFolder::createOrThrow(basePath);
    const QString path = settingsFile(basePath);
    // Starts from what is on disk now, not from what load() saw, so changes made to other keys in
    // between are kept.
    QCborMap root = existingRootForMerge(path);

    QCborMap server = section(root, QStringLiteral("server"));
    server[QStringLiteral("host")] = bindAddress;
    // The value now lives under "host"; the second name goes, so the file holds one address.
    server.remove(QStringLiteral("bind_address"));
    server[QStringLiteral("port")] = port;
    server[QStringLiteral("auto_start_on_launch")] = autoStartOnLaunch;
    // section() returns a copy, so each edited section has to be put back into the root or its
    // changes would be lost.
    root[QStringLiteral("server")] = server;

    QCborMap auth = section(root, QStringLiteral("auth"));
    auth[QStringLiteral("api_key")] = apiKey.value_or(QString());
    root[QStringLiteral("auth")] = auth;

    const QStringList dirs = effectiveModelDirs();
    QCborMap model = section(root, QStringLiteral("model"));
    model[QStringLiteral("model_dirs")] = QCborArray::fromStringList(dirs);
    // first() needs a non-empty list, which effectiveModelDirs() guarantees.
    model[QStringLiteral("model_dir")] = dirs.first();
    root[QStringLiteral("model")] = model;

    QCborMap huggingface = section(root, QStringLiteral("huggingface"));
    huggingface[QStringLiteral("endpoint")] = hfEndpoint;
    root[QStringLiteral("huggingface")] = huggingface;

    // A version already in the file is left alone; a new file gets "1.0".
    if (!root.contains(QStringLiteral("version")))
        root[QStringLiteral("version")] = QStringLiteral("1.0");
    writeSettings(path, root);
}

// Updates host and port alone; an argument without a value leaves its key untouched. A malformed
// file throws before anything is written, so it stays as it is, where save() would set a copy
// aside and replace it.
void AppConfig::saveServerEndpoint(const QString& basePath, const std::optional<QString>& host,
                                   std::optional<qint64> port)
{
    const QString path = settingsFile(basePath);
    QCborMap root;
    if (QFileInfo::exists(path)) {
        const QCborValue parsed = parseFile(path);
        if (!parsed.isMap())
            throw VornError(QStringLiteral("The file %1 could not be read because it is not in the correct format.").arg(path));
        root = parsed.toMap();
    }
    QCborMap server = section(root, QStringLiteral("server"));
    if (host)
        server[QStringLiteral("host")] = *host;
    if (port)
        server[QStringLiteral("port")] = *port;
    root[QStringLiteral("server")] = server;

    PrivateFolder::createOrThrow(basePath);
    writeSettings(path, root);
}

// Never returns an empty list: when all entries are blank, modelDir stands in as the single one.
QStringList AppConfig::effectiveModelDirs() const
{
    const QStringList dirs = nonBlank(modelDirs);
    return dirs.isEmpty() ? QStringList{modelDir} : dirs;
}

void AppConfig::setModelDirs(const QStringList& dirs)
{
    const QStringList kept = nonBlank(dirs);
    // A list with nothing but blanks is ignored, so the folders already set remain.
    if (kept.isEmpty())
        return;
    modelDirs = kept;
    modelDir = kept.first();
}

// The bind address may be a comma-separated list. The first entry that is not blank is taken, so "
// , localhost" gives "localhost"; a list of blanks gives an empty string.
QString AppConfig::primaryBindHost(const QString& bindAddress)
{
    for (const QString& entry : bindAddress.split(QLatin1Char(','))) {
        const QString host = entry.trimmed();
        if (!host.isEmpty())
            return host;
    }
    return {};
}

// Removes the brackets that an IPv6 address wears in a URL: "[::1]" becomes "::1". Other hosts are
// just trimmed.
QString AppConfig::normalizedURLHost(const QString& host)
{
    const QString trimmed = host.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

QString AppConfig::connectableHost(const QString& bindAddress)
{
    const QString host = normalizedURLHost(primaryBindHost(bindAddress));
    static const QStringList loopbackNames = {QString(), QStringLiteral("0.0.0.0"), QStringLiteral("::"),
                                              QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
    return loopbackNames.contains(host.toLower()) ? QStringLiteral("127.0.0.1") : host;
}
