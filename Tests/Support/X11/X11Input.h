#pragma once

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

// Keys, pointer moves and the focused window of the test's X desktop, through xdotool.
inline void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

// The X window that has the keyboard focus, as the X server says.
inline quint64 focusedWindow()
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    query.waitForFinished();
    return query.readAllStandardOutput().trimmed().toULongLong();
}
