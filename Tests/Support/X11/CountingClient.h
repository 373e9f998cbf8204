#pragma once

#include "Support/EndsWithTest.h"
#include "Support/RunTask.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPair>
#include <QProcess>
#include <QRect>

#include <chrono>

// Another application on the test's desktop, counting the keys and the focus
// it gets: the X11 test binary itself, started with `--count-keys`.
class CountingClient {
public:
    CountingClient()
    {
        endWithTest(m_process);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--count-keys")});
        m_started = m_process.waitForStarted(10'000);
    }
    ~CountingClient()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool started() const { return m_started; }

    // Its window on the screen (`--count-keys` paints it blue).
    static constexpr QRect window{100, 100, 800, 500};

    // The pixels of `picture`, the whole screen of `screenWidth` points scaled
    // down or not, that lie within `area` of the screen and over its window
    // but do not show its colour.
    static int notItsColourWithin(const QImage& picture, int screenWidth, QRect area)
    {
        const double scale = double(picture.width()) / screenWidth;
        const auto scaled = [&](QRect rect) {
            return QRect(QPoint(int(rect.left() * scale), int(rect.top() * scale)),
                         QPoint(int(rect.right() * scale), int(rect.bottom() * scale)));
        };
        // Off its edges, where the window manager's frame may stand and the picture's JPEG blends it with what lies beside it.
        const QRect inside = scaled(area.intersected(window.adjusted(30, 30, -30, -30)));
        int count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                count += colour.blue() > 170 && colour.red() < 90 && colour.green() < 90 ? 0 : 1;
            }
        return count;
    }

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

// Another application with one button, counting the clicks on it: the X11
// test binary itself, started with `--count-clicks`.
class ClickCountingClient {
public:
    // Where its button stands on the screen, with no frame around it.
    static constexpr QRect button {400, 400, 200, 60};

    ClickCountingClient()
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--count-clicks")});
        m_shown = m_process.waitForStarted(10'000) && waitUntil([&] {
            m_process.waitForReadyRead(0);
            m_said += m_process.readAllStandardOutput();
            return m_said.contains("shown\n");
        }, std::chrono::seconds(20));
    }
    ~ClickCountingClient()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool shown() const { return m_shown; }

    // The clicks its button took so far.
    int clicks()
    {
        m_process.waitForReadyRead(0);
        m_said += m_process.readAllStandardOutput();
        return int(m_said.split('\n').count(QByteArrayLiteral("click")));
    }

private:
    QProcess m_process;
    QByteArray m_said;
    bool m_shown = false;
};

// The user typing through the X server, a key every 12 ms, while the test goes on.
class TypingUser {
public:
    explicit TypingUser(const QString& text)
    {
        endWithTest(m_process);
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
