#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The signed inventory of an application folder: its identifier, its version
// and every file's SHA-256 (every symbolic link's target), by path relative to
// the folder. It lies in the folder with its detached signature beside it, so
// a staged folder can be checked again long after its archive is gone.
struct UpdateManifest {
    static constexpr const char* fileName = "Contents/Resources/update-manifest.json";
    static constexpr const char* signatureName = "Contents/Resources/update-manifest.json.sig";
    static constexpr const char* appIdentifier = "app.vorn";

    QString identifier;
    QString version;
    QMap<QString, QString> files;  // path → lower-case hexadecimal SHA-256
    QMap<QString, QString> links;  // path → target as stored in the link

    bool operator==(const UpdateManifest&) const = default;

    // What `folder` holds now, leaving out the manifest and its signature.
    // Throws VornError on a file it cannot read or an entry that is neither
    // file, folder nor link.
    static UpdateManifest of(const QString& folder, const QString& identifier, const QString& version);

    // The manifest of `folder` as its file says; none when it is missing or malformed.
    static std::optional<UpdateManifest> read(const QString& folder);
    // The version its manifest names; empty without one.
    static QString versionOf(const QString& folder);

    static std::optional<UpdateManifest> decode(const QByteArray& json);
    QByteArray encoded() const;

    // The first difference from `actual`, as text for the user; none when equal.
    std::optional<QString> mismatch(const UpdateManifest& actual) const;
};
