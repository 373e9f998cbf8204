// A followed window keeps the size limits its own code gives it after it
// shows: the fit that comes once the window manager has framed it (or once
// it gives up waiting) must not bring back the limits the window had at first.
#include "Widgets/WindowPlacement.h"

#include "Support/RunTask.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct OwnLimits {
    const char* name;
    bool fixedHeight;
};

void PrintTo(const OwnLimits& row, std::ostream* out)
{
    *out << row.name;
}

class FollowedWindow : public ::testing::TestWithParam<OwnLimits> {};

}

TEST_P(FollowedWindow, KeepsTheHeightItsOwnCodeGivesItAfterShowing)
{
    QWidget window;
    window.setFixedSize(300, 400);
    if (!GetParam().fixedHeight)
        window.setMaximumHeight(QWIDGETSIZE_MAX);
    WindowPlacement::follow(&window);
    window.show();
    auto* placement = window.findChild<WindowPlacement*>();
    ASSERT_NE(placement, nullptr);
    ASSERT_TRUE(placement->isFollowing());

    if (GetParam().fixedHeight)
        window.setFixedHeight(200);
    else {
        window.setMinimumHeight(200);
        window.resize(300, 200);
    }
    ASSERT_TRUE(waitUntil([&] { return !placement->isFollowing(); }));

    EXPECT_EQ(window.height(), 200);
    EXPECT_EQ(window.minimumHeight(), 200);
    EXPECT_EQ(window.maximumHeight() == 200, GetParam().fixedHeight);
}

INSTANTIATE_TEST_SUITE_P(Limits, FollowedWindow,
                         ::testing::Values(OwnLimits {"fixed_height", true}, OwnLimits {"minimum_height", false}),
                         [](const auto& info) { return std::string(info.param.name); });
