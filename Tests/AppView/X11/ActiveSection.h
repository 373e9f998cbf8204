#pragma once

#include "AppView/AppView.h"
#include "AppView/AppViewVM.h"
#include "AppView/ContentScaffold.h"
#include "Support/RunTask.h"
#include "Support/X11/X11Input.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

// A control as a failure names it: its kind and its label.
inline QString controlName(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("none");
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" '")
           + (button && !button->text().isEmpty() ? button->text() : widget->accessibleName()) + u'\'';
}

// Shows `window` at the size it opens at, gives it the keyboard through the
// window manager and opens `section`: its screen, or none when it did not come.
template<typename Screen>
Screen* openActiveSection(AppView& window, AppSection section)
{
    window.resize(920, 600);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    xdotool({QStringLiteral("windowactivate"), QString::number(window.winId())});
    EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    window.viewModel().select(section);
    Screen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (screen = qobject_cast<Screen*>(window.scaffold()->screen())) != nullptr; }));
    return screen;
}
