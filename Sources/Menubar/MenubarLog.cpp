/*
 * Appends timestamped lines to the tray's log and keeps its size bounded. Each write first makes
 * sure the folder exists, then trims, then appends; a step that fails ends the work quietly, with
 * no report to the caller.
 */
#include "Menubar/MenubarLog.h"

#include "Config/AppConfig.h"
#include "Shared/AtomicFile.h"
#include "Shared/VornError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString MenubarLog::path()
{
    return QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("logs/menubar.log"));
}

void MenubarLog::write(const QString& message)
{
    const QString file = path();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return;
    // Must come before the file is opened for appending, so the new line lands in the shortened
    // log.
    trimIfNeeded(file);
    QFile log(file);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    log.write((stamp + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8());
}

void MenubarLog::trimIfNeeded(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists() || info.size() <= trimAbove)
        return;
    QFile log(file);
    // The size is above trimAbove here, which is larger than keepBytes, so the offset is positive.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(info.size() - keepBytes))
        return;
    QByteArray tail = log.readAll();
    log.close();
    // Start at a whole line.
    if (const qsizetype newline = tail.indexOf('\n'); newline >= 0)
        tail.remove(0, newline + 1);
    try {
        AtomicFile::write(file, tail);
    } catch (const VornError&) {
        // A log that cannot be cut keeps growing until the next try; nothing else depends on it.
    }
}

void MenubarLog::open(const std::function<void(const QUrl&)>& opener)
{
    // Creates the file first, so the opener normally gets one that exists.
    if (!QFileInfo::exists(path()))
        write(QStringLiteral("log opened before any probe ran"));
    if (opener)
        opener(QUrl::fromLocalFile(path()));
}
