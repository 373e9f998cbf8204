#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

// Small file helpers for tests that set up or inspect real files.
namespace TestFiles {

// Writes `text` to `path`, creating missing folders; the test fails when it cannot.
inline void writeText(const QString& path, const QByteArray& text,
                      std::optional<QFileDevice::Permissions> mode = std::nullopt)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
    file.close();
    if (mode)
        QFile::setPermissions(path, *mode);
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as a JSON object; empty when it cannot be read or is no object.
inline QJsonObject readJsonObject(const QString& path)
{
    return QJsonDocument::fromJson(readText(path)).object();
}

// The permission bits as `stat` shows them, e.g. 0600.
inline unsigned mode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}
