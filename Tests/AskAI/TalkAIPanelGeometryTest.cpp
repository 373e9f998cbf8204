#include "AskAI/TalkAIPanelGeometry.h"

#include <gtest/gtest.h>

namespace {

using AskAIPanelGeometry::Rect;
using AskAIPanelGeometry::Screen;

// Two screens side by side in the y-up form: a 1440 × 900 main screen with a
// 25-point bar on top, and a 1920 × 1080 one on its right.
const QList<Screen> twoScreens{
    {{0, 0, 1440, 900}, {0, 0, 1440, 875}},
    {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}},
};

struct PlacementCase {
    const char* name;
    QList<Screen> screens;
    QPointF pointer;
    std::optional<AskAIPanelPosition> saved;
    double panelWidth;
    Rect expected;
};

TEST(TalkAIPanelGeometry, TheCardOpensOnTheSharedPositionOrCentredUnderThePointer)
{
    const QList<PlacementCase> cases{
        // No saved position: centred, its top a fifth of the visible height below the top.
        {"default on the pointer's screen", twoScreens, {2000, 500}, std::nullopt, 680,
         {1440 + 960 - 150, 1080 - 216 - 344, 300, 344}},
        {"default on the main screen when the pointer is on none", twoScreens, {-50, -50}, std::nullopt, 680,
         {720 - 150, 875 - 175 - 344, 300, 344}},
        // The saved top-left (x, y) with width 680 puts the card's top-centre on (x + 340, y).
        {"saved position", twoScreens, {10, 10}, AskAIPanelPosition{100, 700}, 680, {440 - 150, 700 - 344, 300, 344}},
        {"saved position on the second screen", twoScreens, {10, 10}, AskAIPanelPosition{1500, 1000}, 900,
         {1950 - 150, 1000 - 344, 300, 344}},
        {"saved position clamped under the bar", twoScreens, {10, 10}, AskAIPanelPosition{100, 899}, 680,
         {290, 875 - 344, 300, 344}},
        {"saved position clamped at the right edge", twoScreens, {10, 10}, AskAIPanelPosition{1250, 600}, 280,
         {1440 - 300, 600 - 344, 300, 344}},
        // (x + w/2, y - 1) decides the screen: a top edge on y itself is inside, y - 1 on the bottom edge is not.
        {"saved point on no screen falls back to the pointer", twoScreens, {2000, 500}, AskAIPanelPosition{5000, 500},
         680, {1440 + 960 - 150, 1080 - 216 - 344, 300, 344}},
        {"saved point on the bottom edge is on no screen", twoScreens, {100, 100}, AskAIPanelPosition{100, 1}, 680,
         {720 - 150, 875 - 175 - 344, 300, 344}},
        // A visible frame smaller than the card: the upper limits win.
        {"narrow and low screen", {{{0, 0, 250, 300}, {0, 0, 250, 300}}}, {10, 10}, std::nullopt, 680,
         {250 - 300, 300 - 344, 300, 344}},
    };
    for (const PlacementCase& c : cases) {
        const std::optional<Rect> frame = TalkAIPanelGeometry::frameForShow(c.screens, c.pointer, 0, c.saved, c.panelWidth);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(*frame, c.expected) << c.name << ": " << frame->x << ", " << frame->y;
    }
    EXPECT_FALSE(TalkAIPanelGeometry::frameForShow({}, {0, 0}, -1, std::nullopt, 680)) << "no screen at all";
}

TEST(TalkAIPanelGeometry, AMovedCardIsSavedAsThePanelsTopLeftAndReopensThere)
{
    const Rect moved{500, 300, 300, 344};
    const AskAIPanelPosition saved = TalkAIPanelGeometry::savedPosition(moved, 680);
    EXPECT_EQ(saved, (AskAIPanelPosition{650 - 340, 644}));
    EXPECT_EQ(TalkAIPanelGeometry::frameForShow(twoScreens, {0, 0}, 0, saved, 680), moved);
}

}
