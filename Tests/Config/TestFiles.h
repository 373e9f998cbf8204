#pragma once

#include "Config/JsonText.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

// Small file helpers shared by the configuration tests.
namespace TestFiles {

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

inline QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QCborMap readJson(const QString& path)
{
    return JsonText::parse(readText(path)).toMap();
}

// The permission bits as `stat` shows them, e.g. 0600.
inline unsigned mode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}
