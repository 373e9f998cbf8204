/*
 * Checks the arithmetic that sizes and places the panel on one or more screens. In these
 * coordinates y grows upwards and the anchor is the panel's top left corner, so the panel hangs
 * down from it. Widths, anchors and heights are clamped first; placement combines these steps with
 * the choice of a screen, and the last test converts frames to Qt's downward y and back.
 */
#include "AskAI/AskAIPanelGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace AskAIPanelGeometry;

// Both rectangles are equal, so the whole screen is usable in these cases.
Screen screen(double x, double y, double width, double height)
{
    return {{x, y, width, height}, {x, y, width, height}};
}

TEST(AskAIPanelGeometry, WidthsStayBetween480AndTheScreenLessItsMargin)
{
    struct Row {
        double requested, visibleWidth, expected;
    };
    // The upper limit is 1200 or the screen less 24, whichever is smaller: 1000 gives 976. On 490
    // that would be 466, and the minimum of 480 wins.
    for (const Row row : {Row{300, 1400, 480}, Row{5000, 1400, 1200}, Row{5000, 1440, 1200}, Row{5000, 1000, 976},
                          Row{700, 490, 480}, Row{300, 490, 480}, Row{680, 1400, 680}})
        EXPECT_EQ(clampedWidth(row.requested, row.visibleWidth), row.expected)
            << row.requested << " on " << row.visibleWidth;
    for (const auto& [visibleWidth, expected] : {std::pair{600.0, 576.0}, {2000, 680}, {490, 480}})
        EXPECT_EQ(resetWidth(visibleWidth), expected) << visibleWidth;
}

TEST(AskAIPanelGeometry, TheTallestPanelFollowsTheAnchorAndTheScreen)
{
    const Rect visible{0, 0, 1440, 900};
    // Centred: (1440 - 680) / 2 = 380. One fifth below the top: 900 - 180 = 720.
    EXPECT_EQ(defaultAnchor(visible, 680), QPointF(380, 720));
    EXPECT_EQ(maxPanelHeight(defaultAnchor(visible, 680), visible), 540);
    EXPECT_EQ(maxPanelHeight(QPointF(0, 100), visible), 160) << "never under 160";
    // 12 less than the room below the anchor. At 100 this would give 88, which is raised to 160.
    EXPECT_EQ(maxPanelHeight(QPointF(0, 300), visible), 288);
}

TEST(AskAIPanelGeometry, AnchorsAreClampedIntoTheVisibleFrame)
{
    const Rect visible{100, 50, 1000, 800};
    EXPECT_EQ(clampedAnchor({0, 2000}, visible, 600), QPointF(100, 850));
    // The right edge allows x up to 1100 - 600 = 500, and y keeps the minimum height of 160 above
    // the bottom: 50 + 160 = 210.
    EXPECT_EQ(clampedAnchor({900, 0}, visible, 600), QPointF(500, 210));
    EXPECT_EQ(clampedAnchor({300, 400}, visible, 600), QPointF(300, 400));
    // The panel is wider than the screen: 1100 - 1200 = -100, so the left edge sticks out.
    EXPECT_EQ(clampedAnchor({300, 400}, visible, 1200), QPointF(-100, 400)) << "the upper limit wins";
}

TEST(AskAIPanelGeometry, ScreensContainTheirTopEdgeButNotTheirBottom)
{
    const QList<Screen> screens{screen(0, 0, 1000, 800), screen(1000, 0, 800, 600)};
    EXPECT_EQ(screenUnderPointer(screens, {1000, 10}, 0), 1) << "the left edge is inside";
    EXPECT_EQ(screenUnderPointer(screens, {1200, 600}, 0), 1) << "the top edge is inside";
    EXPECT_EQ(screenUnderPointer(screens, {1200, 0}, 0), 0) << "the bottom edge is not: the main screen";
    EXPECT_EQ(screenUnderPointer(screens, {5000, 5000}, 7), 0) << "no main screen: the first";
    EXPECT_EQ(screenUnderPointer({}, {0, 0}, 0), -1);
}

TEST(AskAIPanelGeometry, ASavedPositionWinsOnlyOnAScreenThatHoldsIt)
{
    const QList<Screen> screens{screen(0, 0, 1440, 900), screen(1440, 0, 1000, 700)};
    // The corner lies on the screen's edge, so the point looked up is (1441, 699), one step
    // inside.
    const auto onSecond = placeForShow(screens, {10, 10}, 0, AskAIPanelPosition{1440, 700}, 680);
    ASSERT_TRUE(onSecond);
    EXPECT_EQ(onSecond->visibleFrame, screens[1].visibleFrame) << "its exact corner is found (x + 1, y - 1)";
    EXPECT_EQ(onSecond->anchorTop, QPointF(1440, 700));

    const auto gone = placeForShow(screens, {1500, 100}, 0, AskAIPanelPosition{9000, 300}, 300);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->visibleFrame, screens[1].visibleFrame) << "the screen under the pointer instead";
    EXPECT_EQ(gone->width, 480);
    // The width is raised to 480 first, then centred: 1440 + (1000 - 480) / 2 = 1700, and 700 -
    // 140 = 560.
    EXPECT_EQ(gone->anchorTop, QPointF(1700, 560)) << "centred, one fifth below the top";

    const auto clamped = placeForShow(screens, {0, 0}, 0, AskAIPanelPosition{1300, 899}, 680);
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->anchorTop, QPointF(760, 899)) << "the right edge is kept on the screen";
    EXPECT_FALSE(placeForShow({}, {0, 0}, 0, std::nullopt, 680));
}

TEST(AskAIPanelGeometry, TheFrameGrowsDownFromTheAnchorAndTheFormsConvertBothWays)
{
    const Rect visible{0, 40, 1440, 860};
    // The height is rounded up to 301, so no part of the content is cut off, and 700 - 301 = 399.
    EXPECT_EQ(frame({100, 700}, 300.2, visible, 680), (Rect{100, 399, 680, 301}));
    // 200 - 300 would be below the visible bottom at 40, so the frame moves up and keeps its
    // height.
    EXPECT_EQ(frame({100, 200}, 300, visible, 680), (Rect{100, 40, 680, 300})) << "the bottom is held";

    const Rect panel{100, 399, 680, 301};
    // The flipped y is measured to the top edge: 900 - (399 + 301) = 200.
    EXPECT_EQ(toQt(panel, 900), QRectF(100, 200, 680, 301));
    EXPECT_EQ(fromQt(toQt(panel, 900), 900), panel);
}

}
