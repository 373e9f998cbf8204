#pragma once

#include "Support/Wayland/SwayDesktop.h"

#include <QProcess>
#include <QString>

// A launcher's window on a Wayland desktop (the token source built from
// TokenSource.c): it takes the keyboard when it maps, as a terminal or a
// launcher would, and hands out activation tokens for its last input.
class LauncherWindow {
public:
    LauncherWindow(const SwayDesktop& desktop, const QString& title);
    ~LauncherWindow();
    LauncherWindow(const LauncherWindow&) = delete;
    LauncherWindow& operator=(const LauncherWindow&) = delete;

    // Whether its window has had the keyboard since it started.
    bool ready();
    // A fresh token, as a launcher gets one before it starts a program; empty
    // when none came.
    QString token();
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QString line();

    QProcess m_process;
};
