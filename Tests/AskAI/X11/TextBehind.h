#pragma once

// What shows through a translucent window of ours under a compositor: a
// screen-wide window of black text lies behind it, the window is captured
// over the text and over plain white, and the two captures are compared.

#include "Support/RunTask.h"
#include "Theme/VORNTheme.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>

// A window of black text on white over the whole screen, or plain white.
class TextBehind : public QWidget {
public:
    TextBehind()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }
    void setText(bool on)
    {
        text = on;
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!text)
            return;
        QFont font = painter.font();
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int y = 18; y < height(); y += 20)
            painter.drawText(0, y, QString(400, QChar(0x2588)));
    }

private:
    bool text = true;
};

// The screen inside `frame` once a compositor has repainted it and the
// window has settled its frame: a capture counts once it stays the same for a while.
inline QImage settledCapture(const std::function<QRect()>& frame)
{
    const auto grab = [&] {
        const QRect at = frame();
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
    };
    QImage last = grab();
    waitUntil([&] {
        QElapsedTimer rest;
        rest.start();
        waitUntil([&] { return rest.elapsed() >= 300; }, std::chrono::seconds(2));
        const QImage next = grab();
        const bool settled = next == last;
        last = next;
        return settled;
    }, std::chrono::seconds(20));
    return last;
}

// The largest contrast between the same pixel of two captures of a window
// with rounded corners of `radius`: how strongly what lies behind shows
// through. The corners and the antialiased outermost pixels let the desktop
// show by design and are left out.
inline double showThrough(const QImage& over, const QImage& overBlank, int radius)
{
    double worst = 1;
    for (int y = 1; y < over.height() - 1; ++y)
        for (int x = 1; x < over.width() - 1; ++x) {
            const bool corner = (x < radius || x >= over.width() - radius) && (y < radius || y >= over.height() - radius);
            if (!corner)
                worst = std::max(worst, contrastRatio(over.pixelColor(x, y), overBlank.pixelColor(x, y)));
        }
    return worst;
}

// `window`'s frame captured over the text and over plain white while xcompmgr
// runs; `translucent` tells when the window has taken its compositor look.
struct OverText {
    bool compositorSeen = false;
    QImage over;
    QImage overBlank;
};

inline OverText captureOverText(TextBehind& behind, const QWidget& window, const std::function<bool()>& translucent)
{
    OverText captured;
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    if (!compositor.waitForStarted())
        return captured;
    captured.compositorSeen = waitUntil(translucent, std::chrono::seconds(10));
    if (captured.compositorSeen) {
        const auto frame = [&] { return window.frameGeometry(); };
        behind.setText(true);
        captured.over = settledCapture(frame);
        behind.setText(false);
        captured.overBlank = settledCapture(frame);
    }
    compositor.terminate();
    compositor.waitForFinished();
    return captured;
}
