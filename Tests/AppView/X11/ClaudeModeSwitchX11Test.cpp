// Claude Code's mode switched with the pointer through the X server (XTest on
// the test's own desktop with openbox) in the main window at the size it opens
// at, against the development server: the panel built for the new mode leaves
// the Mode row under the pointer, and everything above it, where it was, in
// every frame drawn, with the page scrolled to the row or to its very end.
#include "AppView/X11/IntegrationsWindow.h"
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/Segmented.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ModeCase {
    const char* name;
    bool atPageEnd;
    int from;  // the segment chosen before, then the other one is clicked
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

const ModeCase cases[] = {
    {"cloud_to_local_at_the_row", false, 0},
    {"local_to_cloud_at_the_row", false, 1},
    {"cloud_to_local_at_the_page_end", true, 0},
    {"local_to_cloud_at_the_page_end", true, 1},
};

Segmented* modeOf(IntegrationsApplicationsSection* section)
{
    return section->detail() ? section->detail()->findChild<Segmented*>() : nullptr;
}

// Where the window draws each Mode switch shown, frame by frame.
class ModePaints : public QObject {
public:
    ModePaints(QWidget& window, IntegrationsApplicationsSection* section) : window(window), section(section)
    {
        qApp->installEventFilter(this);
    }

    QList<int> tops;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == modeOf(section))
            tops << static_cast<QWidget*>(watched)->mapTo(&window, QPoint(0, 0)).y();
        return false;
    }

private:
    QWidget& window;
    IntegrationsApplicationsSection* section;
};

void clickAt(const QPoint& spot)
{
    xdotool({QStringLiteral("mousemove"), QString::number(spot.x()), QString::number(spot.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

class ClaudeModeSwitch : public testing::TestWithParam<ModeCase> {};

TEST_P(ClaudeModeSwitch, NothingAboveOrUnderThePointerMoves)
{
    const ModeCase& c = GetParam();
    IntegrationsWindow shown;
    ASSERT_NE(shown.screen, nullptr);
    QScrollArea* scroller = shown.window.scaffold()->scrollArea();
    IntegrationsApplicationsSection* section = shown.applications();
    IntegrationsToolTile* tile = section->tile(IntegrationTool::claude);
    scroller->ensureWidgetVisible(tile, 20, 20);
    QTest::qWait(100);
    clickAt(tile->mapToGlobal(tile->rect().center()));
    Segmented* mode = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (mode = modeOf(section)) != nullptr; }));
    if (c.from == 1) {
        scroller->ensureWidgetVisible(mode, 20, 60);
        QTest::qWait(100);
        clickAt(mode->mapToGlobal(mode->segmentRect(1).center()));
        ASSERT_TRUE(waitUntil([&] {
            return (mode = modeOf(section)) && mode->selection().toString() == QStringLiteral("local");
        }));
    }
    QTest::qWait(300);
    // From the page's end only as far back as brings the Mode row into view.
    if (c.atPageEnd)
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    scroller->ensureWidgetVisible(mode, 20, 60);
    QTest::qWait(300);
    const QRect inView(scroller->viewport()->mapTo(&shown.window, QPoint(0, 0)), scroller->viewport()->size());
    const QPoint modeTop = mode->mapTo(&shown.window, QPoint(0, 0));
    ASSERT_TRUE(inView.contains(QRect(modeTop, mode->size()))) << "the Mode row is out of view at y " << modeTop.y();
    const QPoint tileTop = tile->mapTo(&shown.window, QPoint(0, 0));

    const QString from = mode->selection().toString();
    const ModePaints paints(shown.window, section);
    const QPoint spot = mode->mapToGlobal(mode->segmentRect(1 - c.from).center());
    clickAt(spot);
    ASSERT_TRUE(waitUntil([&] { return (mode = modeOf(section)) && mode->selection().toString() != from; }));
    QTest::qWait(800);

    EXPECT_EQ(mode->mapTo(&shown.window, QPoint(0, 0)).y(), modeTop.y()) << "the Mode row moved";
    EXPECT_EQ(tile->mapTo(&shown.window, QPoint(0, 0)).y(), tileTop.y()) << "the tool tiles moved";
    EXPECT_EQ(shown.window.childAt(shown.window.mapFromGlobal(spot)), mode) << "the pointer left the Mode switch";
    EXPECT_FALSE(paints.tops.isEmpty()) << "the new Mode row was never drawn";
    for (int top : paints.tops)
        EXPECT_EQ(top, modeTop.y()) << "a frame drew the Mode row out of place";
}

INSTANTIATE_TEST_SUITE_P(IntegrationsClaude, ClaudeModeSwitch, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

}
