#pragma once

// Checks of a window on the test's small screen under openbox: framed inside
// the available area, every button, field and text on screen (what lies in a
// scrolling part is reached by scrolling its view, which must be on screen),
// and a screenshot of the whole screen for review.
#include "App/X11/X11Properties.h"
#include "Support/RunTask.h"
#include "Theme/ThemeText.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace SmallScreenChecks {

using namespace std::chrono_literals;

inline QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

inline QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Waits until the window manager has framed `window` inside the available area.
inline QRect framedInside(QWidget* window)
{
    const auto id = static_cast<uint32_t>(window->winId());
    QRect framed;
    waitUntil([&] {
        framed = X11Properties::framedGeometry(id);
        return !framed.isEmpty() && available().contains(framed);
    }, 10s);
    return framed;
}

// Waits until the window manager has framed `window` in the middle of the
// available area (to the pixel that halving rounds off).
inline QRect framedCentred(QWidget* window)
{
    const auto id = static_cast<uint32_t>(window->winId());
    QRect framed;
    waitUntil([&] {
        framed = X11Properties::framedGeometry(id);
        const QPoint off = framed.center() - available().center();
        return !framed.isEmpty() && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
    }, 10s);
    return framed;
}

// What a person works with or reads: buttons, fields and texts. One inside a
// scrolling view is reached by scrolling: its view must be on screen.
inline bool isControl(QWidget* widget)
{
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
           || qobject_cast<ThemeText*>(widget) || qobject_cast<QAbstractScrollArea*>(widget);
}

inline QWidget* shownPart(QWidget* widget, QWidget* window)
{
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            return area->viewport();
    return widget;
}

inline void expectEveryControlOnScreen(QWidget* window)
{
    const QRect onScreen = available() & QRect(window->mapToGlobal(QPoint()), window->size());
    int seen = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || !isControl(widget))
            continue;
        ++seen;
        QWidget* part = shownPart(widget, window);
        const QRect rect(part->mapToGlobal(QPoint()), part->size());
        const auto* text = qobject_cast<ThemeText*>(widget);
        EXPECT_TRUE(onScreen.contains(rect))
            << widget->metaObject()->className() << " \"" << (text ? text->text().toStdString() : std::string())
            << "\" at " << describe(rect).toStdString() << " outside " << describe(onScreen).toStdString();
    }
    EXPECT_GT(seen, 3) << "no controls found";
}

inline void saveScreenshot(const QRect& frame, const QString& name)
{
    QDir().mkpath(QStringLiteral(VORN_APP_RENDER_DIR));
    const QString path = QDir(QStringLiteral(VORN_APP_RENDER_DIR)).filePath(name);
    // The whole screen: the frame and whatever falls off its edge show.
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::cout << "screenshot " << path.toStdString() << " (frame " << describe(frame).toStdString() << ")" << std::endl;
}


}
