#pragma once

#include "AskAI/X11Keyboard.h"
#include "Support/RunTask.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

// Keys, pointer moves and the focused window of the test's X desktop, through xdotool.
inline void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

// Whether the X server still has this window.
inline bool xWindowExists(quint32 window)
{
    xcb_connection_t* x = X11Keyboard::connection();
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
    std::free(reply);
    return reply != nullptr;
}

// The X window that has the keyboard focus, as the X server says.
inline quint64 focusedWindow()
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    query.waitForFinished();
    return query.readAllStandardOutput().trimmed().toULongLong();
}

// Presses Tab until `reached` holds, at most `limit` times.
inline bool tabUntil(const std::function<bool()>& reached, int limit = 60)
{
    for (int i = 0; i < limit; ++i) {
        QWidget* before = QApplication::focusWidget();
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        waitUntil([&] { return QApplication::focusWidget() != before; });
        if (reached())
            return true;
    }
    return false;
}

// Opens a popup with `open` (a context menu, a picker's list) and closes it
// with Escape: the popup runs its own event loop, so the key is sent from
// inside it once it shows.
inline void closePopupWithEscape(const std::function<void()>& open)
{
    QTimer escape;
    bool closed = false;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() && !closed) {
            closed = true;
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        }
    });
    escape.start(50);
    open();
    ASSERT_TRUE(waitUntil([&] { return closed && !QApplication::activePopupWidget(); }));
}
