#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The tray's diagnostics log, "logs/menubar.log" in the application's data
// folder: every visibility probe, decision and repair step, one timestamped
// line each, for a user whose tray icon does not appear. Kept small: past
// 256 KiB it is cut to its last 64 KiB of whole lines before the next line.
// Never fails visibly. Main thread only.
class MenubarLog {
public:
    static constexpr qint64 trimAbove = 262144;
    static constexpr qint64 keepBytes = 65536;

    static QString path();
    static void write(const QString& message);
    // Hands the log (created with one line when missing) to `opener`.
    static void open(const std::function<void(const QUrl&)>& opener);

private:
    static void trimIfNeeded(const QString& file);
};
