#pragma once

#include "Menubar/MenuEntry.h"
#include "Menubar/MenubarAlertPresenting.h"
#include "Menubar/MenubarDesktop.h"
#include "Shared/Preferences.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the tray asked of the desktop, in order.
class RecordingDesktop : public MenubarDesktop {
public:
    QList<QUrl> opened;
    QStringList shownFiles;
    QStringList copied;
    int aboutShown = 0;

    void openURL(const QUrl& url) override { opened.append(url); }
    void showFile(const QString& path, const QString& fallbackFolder) override { shownFiles << path << fallbackFolder; }
    void copyText(const QString& text) override { copied << text; }
    void showAbout() override { ++aboutShown; }
};

// Answers every alert at once with a chosen button and keeps what was shown.
class AnsweringAlerts : public MenubarAlertPresenting {
public:
    struct Shown {
        QString title;
        QString text;
    };
    QList<Shown> failures;
    QList<Shown> conflicts;
    QList<Shown> notices;
    FailureChoice answer = FailureChoice::dismiss;
    bool viewLog = false;

    QCoro::Task<FailureChoice> presentServerFailure(QString title, QString text) override
    {
        failures.append({title, text});
        co_return answer;
    }
    QCoro::Task<> presentPortConflict(QString title, QString text) override
    {
        conflicts.append({title, text});
        co_return;
    }
    QCoro::Task<bool> presentIconNotice(QString title, QString text, bool offerLog) override
    {
        notices.append({title, text});
        co_return offerLog && viewLog;
    }
    int closedNotices = 0;
    void closeIconNotice() override { ++closedNotices; }
    // Answered at once: never on screen.
    bool serverFailureShown() const override { return false; }
};

// The row with this id anywhere in the tree.
inline std::optional<MenuEntry> findEntry(const QList<MenuEntry>& entries, const QString& id)
{
    for (const MenuEntry& entry : entries) {
        if (entry.id == id)
            return entry;
        if (auto found = findEntry(entry.children, id))
            return found;
    }
    return std::nullopt;
}

// The menu as indented text lines: "[x]" for a check mark, "(off)" for a
// disabled row, hidden rows left out, separators as "----".
inline QStringList menuText(const QList<MenuEntry>& entries, int depth = 0)
{
    QStringList lines;
    const QString indent(depth * 4, QLatin1Char(' '));
    for (const MenuEntry& entry : entries) {
        if (!entry.visible)
            continue;
        if (entry.kind == MenuEntry::Kind::separator) {
            lines << indent + QStringLiteral("----");
            continue;
        }
        QString line = indent + (entry.checked ? QStringLiteral("[x] ") : QString()) + entry.text;
        if (!entry.enabled && entry.kind != MenuEntry::Kind::header)
            line += QStringLiteral("  (off)");
        if (entry.kind == MenuEntry::Kind::submenu)
            line += QStringLiteral("  >");
        lines << line;
        lines << menuText(entry.children, depth + 1);
    }
    return lines;
}

// The preference store outlives a test's home: tests that switch tray items
// on start and end with every switch off.
struct TraySwitchesOff {
    TraySwitchesOff() { clear(); }
    ~TraySwitchesOff() { clear(); }
    static void clear()
    {
        for (const char* key : {"showLiveActivityInMenuBar", "menubar.showAverageActivity",
                                "menubar.showAlltimeActivity", "menubar.showCPU", "menubar.showGPU",
                                "menubar.showMemory"})
            Preferences::shared().remove(QLatin1String(key));
    }
};
