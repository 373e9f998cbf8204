/*
 * Builds an inventory of a folder by walking it, converts inventories to and from JSON, and
 * compares two of them. `of` describes what is on disk and `read` what the folder's own manifest
 * file claims; `mismatch` sets one against the other. Decoding checks the shape of the JSON only,
 * and the signature is not examined here.
 */
#include "Updater/UpdateManifest.h"

#include "Shared/VornError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <unistd.h>

namespace {

QString sha256Of(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads to the end of the file and returns false on a read error, so a partial hash is
    // not returned.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw VornError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    return QString::fromLatin1(hash.result().toHex());
}

// The target as the link stores it, not resolved.
QString linkTarget(const QString& path)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    if (length < 0)
        throw VornError(QStringLiteral("Could not read the link %1").arg(path));
    // readlink writes no terminating zero: for the target "libA.so.1" it returns 9, and only those
    // 9 bytes of the buffer are meaningful.
    return QFile::decodeName(target.left(length));
}

QJsonObject toJson(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

std::optional<QMap<QString, QString>> fromJson(const QJsonValue& value)
{
    // A missing key arrives as undefined and gives none, an empty object gives an empty map: a
    // manifest without links still needs "links": {}.
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

// The first key of `expected` missing from `actual` or mapped to another value, else the first extra one.
std::optional<QString> firstDifference(const QMap<QString, QString>& expected, const QMap<QString, QString>& actual)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Asked first because value() gives an empty string for a missing key, which would read as
        // changed. Keys come sorted: expected a, b against actual a, c with equal a reports b as
        // missing and stops before c.
        if (!actual.contains(it.key()))
            return QStringLiteral("%1 is missing").arg(it.key());
        if (actual.value(it.key()) != it.value())
            return QStringLiteral("%1 was changed").arg(it.key());
    }
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expected.contains(it.key()))
            return QStringLiteral("%1 is not part of the release").arg(it.key());
    }
    return std::nullopt;
}

}

UpdateManifest UpdateManifest::of(const QString& folder, const QString& identifier, const QString& version)
{
    UpdateManifest manifest {identifier, version, {}, {}};
    const QDir root(folder);
    // Hidden and System bring in dot files, sockets and dangling links, which the walk would
    // otherwise pass over. Linked folders are not entered.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        const QString relative = root.relativeFilePath(path);
        if (relative == QLatin1String(fileName) || relative == QLatin1String(signatureName))
            continue;
        // Links come first because isDir and isFile follow them: a link to a folder would be
        // dropped, one to a file hashed as its target. Folders get no entry, so an empty one
        // leaves no trace.
        if (info.isSymLink())
            manifest.links.insert(relative, linkTarget(path));
        else if (info.isDir())
            continue;
        else if (info.isFile())
            manifest.files.insert(relative, sha256Of(path));
        else
            throw VornError(QStringLiteral("%1 is neither a file nor a folder").arg(relative));
    }
    return manifest;
}

std::optional<UpdateManifest> UpdateManifest::read(const QString& folder)
{
    QFile file(QDir(folder).filePath(QLatin1String(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

QString UpdateManifest::versionOf(const QString& folder)
{
    const std::optional<UpdateManifest> manifest = read(folder);
    return manifest ? manifest->version : QString();
}

std::optional<UpdateManifest> UpdateManifest::decode(const QByteArray& json)
{
    // Text that does not parse gives a null document and so an empty object, which the check below
    // turns into none.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonValue identifier = object.value(QStringLiteral("identifier"));
    const QJsonValue version = object.value(QStringLiteral("version"));
    const auto files = fromJson(object.value(QStringLiteral("files")));
    const auto links = fromJson(object.value(QStringLiteral("links")));
    if (!identifier.isString() || !version.isString() || !files || !links)
        return std::nullopt;
    return UpdateManifest {identifier.toString(), version.toString(), *files, *links};
}

QByteArray UpdateManifest::encoded() const
{
    const QJsonObject object {{QStringLiteral("identifier"), identifier},
                              {QStringLiteral("version"), version},
                              {QStringLiteral("files"), toJson(files)},
                              {QStringLiteral("links"), toJson(links)}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<QString> UpdateManifest::mismatch(const UpdateManifest& actual) const
{
    // Identifier and version are not compared. Files go first, so a link replaced by a regular
    // file is reported as an extra file.
    if (auto file = firstDifference(files, actual.files))
        return file;
    return firstDifference(links, actual.links);
}
