// A tray popover closed (Escape, a click elsewhere, a second click on its
// item) and left closed gives back its X window and the fonts it wrote in;
// the next opening shows the same popover and closes as the first did.
#include "Menubar/MenubarMetricItemsController.h"
#include "Menubar/MenubarMetricsStore.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/SystemMenubarItemsController.h"
#include "Shared/Preferences.h"
#include "Support/MappedFontFiles.h"
#include "Support/RunTask.h"
#include "Support/X11/X11Input.h"
#include "Theme/DrawingCaches.h"

#include <QCoreApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

// The popover as the X server shows it, once two looks agree.
QImage settledOnScreen(MenubarPopover& popover)
{
    // The null `before` keeps the first look from counting as settled. If no two looks agree
    // within 10 s, the last one is returned all the same, so a result that is not null need not
    // have settled.
    QImage before;
    QImage now;
    waitUntil([&] {
        // This same process draws the popover, so its pending events run before each look.
        QCoreApplication::processEvents();
        now = popover.screen()->grabWindow(popover.winId()).toImage();
        const bool settled = !before.isNull() && now == before;
        before = now;
        return settled;
    }, 10s);
    return now;
}

// Every face's file of `faces` comes to be unmapped: their engines went.
void expectFontsGivenBack(const QSet<QString>& faces)
{
    // Filled again on each poll and kept outside the lambda, so a failure names the files still
    // mapped at the last one.
    QSet<QString> kept;
    EXPECT_TRUE(waitUntil([&] { return (kept = mappedFontFiles(FontMapping::faces) & faces).isEmpty(); }, 10s))
        << "the closed popover's fonts are kept: " << QStringList(kept.cbegin(), kept.cend()).join(QStringLiteral(", ")).toStdString();
}

// The values of both enums index the name tables in rowName, so a new or moved value needs the
// same change there.
enum class Kind { system, liveMetric };
enum class CloseBy { escape, clickElsewhere, itemAgain };

// GoogleTest wants these names unique and without spaces or dashes: Kind::liveMetric with
// CloseBy::itemAgain gives "live_metric_item_again".
std::string rowName(const testing::TestParamInfo<std::tuple<Kind, CloseBy>>& info)
{
    static const char* const kinds[] = {"system", "live_metric"};
    static const char* const closes[] = {"escape", "click_elsewhere", "item_again"};
    return std::string(kinds[int(std::get<0>(info.param))]) + "_" + closes[int(std::get<1>(info.param))];
}

class ClosedPopover : public testing::TestWithParam<std::tuple<Kind, CloseBy>> {
protected:
    ClosedPopover()
    {
        Preferences::shared().setValue(QStringLiteral("menubar.showCPU"), true);
        Preferences::shared().setValue(QStringLiteral("showLiveActivityInMenuBar"), true);
        system.sync();
        metrics.emplace(store, std::function<void()> {}, std::function<void()> {});
        metrics->sync();
    }
    ~ClosedPopover() override
    {
        // The preferences are shared by the whole process, so the keys are removed lest they reach
        // the next row.
        Preferences::shared().remove(QStringLiteral("menubar.showCPU"));
        Preferences::shared().remove(QStringLiteral("showLiveActivityInMenuBar"));
    }

    Kind kind() const { return std::get<0>(GetParam()); }
    MenubarPopover* popover() const
    {
        return kind() == Kind::system ? system.popover() : metrics->popover(MenubarMetricsStore::Kind::live);
    }
    // What the item's click does.
    void clickItem()
    {
        // The controller is called directly, so no panel has to run; Escape and the click
        // elsewhere are real input sent by xdotool.
        if (kind() == Kind::system)
            system.clicked();
        else
            metrics->clicked(MenubarMetricsStore::Kind::live);
    }
    // Only sends the input; the caller waits for the popover to hide.
    void close(CloseBy by)
    {
        switch (by) {
        case CloseBy::escape:
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            break;
        case CloseBy::clickElsewhere: {
            const QRect screen = popover()->screen()->geometry();
            // QRect::bottom() is the last row itself: on a 768 pixel high screen at the origin the
            // click lands at (20, 747).
            xdotool({QStringLiteral("mousemove"), QString::number(screen.left() + 20), QString::number(screen.bottom() - 20)});
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
            break;
        }
        case CloseBy::itemAgain:
            clickItem();
            break;
        }
    }

    SystemMenubarItemsController system;
    MenubarMetricsStore store;
    // Declared after `store`, which it is built on, so it is destroyed first.
    std::optional<MenubarMetricItemsController> metrics;
};

}

TEST_P(ClosedPopover, APopoverLeftClosedGivesBackItsWindowAndFontsAndOpensAgainAsBefore)
{
    ASSERT_TRUE(popover());
    popover()->setClosedKeptFor(200ms);
    // The fonts that earlier tests of this process wrote in go first, so the popover's own can be seen.
    DrawingCaches::release();
    // Taken before the opening: with A mapped here and A and B afterwards, only B is watched, as A
    // may have other users.
    const QSet<QString> facesBefore = mappedFontFiles(FontMapping::faces);
    clickItem();
    // Visible is not enough: Escape goes to the window that has the focus.
    ASSERT_TRUE(waitUntil([&] { return popover()->isVisible() && popover()->isActiveWindow(); }, 10s));
    const QImage before = settledOnScreen(*popover());
    ASSERT_FALSE(before.isNull());
    const QSet<QString> facesOfPopover = mappedFontFiles(FontMapping::faces) - facesBefore;
    ASSERT_FALSE(facesOfPopover.isEmpty()) << "the popover wrote in no font of its own, so none can be seen to go";
    // Read while the popover shows, because winId() makes a native window where there is none. The
    // check below proves that xWindowExists can see this window, so its later absence means
    // something.
    const quint32 shownWindow = quint32(popover()->winId());
    ASSERT_TRUE(xWindowExists(shownWindow)) << "the popover's X window is not known to the server";

    close(std::get<1>(GetParam()));
    ASSERT_TRUE(waitUntil([&] { return !popover()->isVisible(); }, 10s)) << "the popover did not close";
    // A hidden window can still exist on the server, so its end is waited for separately.
    EXPECT_TRUE(waitUntil([&] { return !xWindowExists(shownWindow); }, 10s)) << "the closed popover's window is kept";
    // Its fonts go with it.
    expectFontsGivenBack(facesOfPopover);

    clickItem();
    ASSERT_TRUE(waitUntil([&] { return popover()->isVisible() && popover()->isActiveWindow(); }, 10s))
        << "the popover did not open again";
    const QImage after = settledOnScreen(*popover());
    EXPECT_EQ(after, before) << "the popover shows otherwise than before it was released";
    const QString renders = QStringLiteral(VORN_MENUBAR_RENDER_DIR "/");
    // The part after the slash is the row's name, such as "system_escape", which keeps the six
    // rows' pictures apart.
    const QString name = QString::fromStdString(testing::UnitTest::GetInstance()->current_test_info()->name()).section('/', 1);
    before.save(renders + QStringLiteral("closed-popover-%1-before-release.png").arg(name));
    after.save(renders + QStringLiteral("closed-popover-%1-after-release.png").arg(name));
    close(std::get<1>(GetParam()));
    EXPECT_TRUE(waitUntil([&] { return !popover()->isVisible(); }, 10s)) << "the popover no longer closes so";
    expectFontsGivenBack(facesOfPopover);
}

INSTANTIATE_TEST_SUITE_P(Popovers, ClosedPopover,
                         testing::Combine(testing::Values(Kind::system, Kind::liveMetric),
                                          testing::Values(CloseBy::escape, CloseBy::clickElsewhere, CloseBy::itemAgain)),
                         rowName);
