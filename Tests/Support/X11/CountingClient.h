#pragma once

#include "Support/RunTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPair>
#include <QProcess>

#include <chrono>

// Another application on the test's desktop, counting the keys and the focus
// it gets: the X11 test binary itself, started with `--count-keys`.
class CountingClient {
public:
    CountingClient()
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--count-keys")});
        m_started = m_process.waitForStarted(10'000);
    }
    ~CountingClient()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool started() const { return m_started; }

    // What it said since the last call: the keys and the focus it was given.
    QPair<int, int> heard()
    {
        m_process.waitForReadyRead(0);
        const QList<QByteArray> lines = m_process.readAllStandardOutput().split('\n');
        return {int(lines.count(QByteArrayLiteral("key"))), int(lines.count(QByteArrayLiteral("focus")))};
    }

    // Whether its window got the keyboard, as a new window does from the window manager.
    bool tookTheKeyboard(std::chrono::milliseconds within = std::chrono::seconds(10))
    {
        QElapsedTimer waited;
        waited.start();
        int focusIns = 0;
        while (focusIns == 0 && waited.elapsed() < within.count()) {
            waitUntil([] { return false; }, std::chrono::milliseconds(50));
            focusIns += heard().second;
        }
        return focusIns > 0;
    }

private:
    QProcess m_process;
    bool m_started = false;
};

// The user typing through the X server, a key every 12 ms, while the test goes on.
class TypingUser {
public:
    explicit TypingUser(const QString& text)
    {
        m_process.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("12"), text});
        m_started = m_process.waitForStarted();
    }
    ~TypingUser() { m_process.waitForFinished(); }
    bool started() const { return m_started; }
    bool typing() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
    bool m_started = false;
};
