#pragma once

#include "AppView/AppView.h"
#include "AppView/AppViewVM.h"
#include "AppView/ContentScaffold.h"
#include "Support/RunTask.h"
#include "Support/X11/X11Input.h"

#include <QTest>

#include <gtest/gtest.h>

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
