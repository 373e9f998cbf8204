// A user types a value the screen refuses into a model's settings sub-page,
// through the X server (XTest on the test's own desktop with openbox), in the
// main window at the size it opens at: the refusal comes up in the frame's
// banner while the pointer still rests on the field, and nothing under the
// pointer moves.
#include "AppView/OpenedAppView.h"

#include "AppView/Common/TypedRefusal.h"
#include "AppView/ModelSettings/ModelSettingsTestSupport.h"
#include "AppView/Screens/ModelSettings/ModelSettingsScreen.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "AppView/X11/ActiveSection.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/PinnedBanner.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TypingCase {
    const char* name;
    ModelSettingsPage page;
    TypedRefusal typing;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

const TypingCase cases[] = {
    {"thinking_budget_negative", ModelSettingsPage::advanced, TypedRefusal::negativeThinkingBudget()},
    {"draft_window_emptied", ModelSettingsPage::acceleration, TypedRefusal::emptiedDraftWindow()},
};

QPoint onWindow(QWidget* widget, QWidget& window) { return widget->mapTo(&window, QPoint(0, 0)); }

class BannerWhileTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(BannerWhileTyping, TheRefusalShowsAndNothingMovesUnderThePointer)
{
    const TypingCase& c = GetParam();
    ServerTestRig rig;
    c.typing.placeModel(rig, QStringLiteral("typed"));
    rig.startAndWait();
    for (const Appearance::Scheme scheme : bothSchemes) {
        const SchemePass pass(scheme);
        AppView window(rig.services);
        rig.services.setModelDetailID(QStringLiteral("typed"));
        rig.services.setModelDetailPage(std::nullopt);
        auto* screen = openActiveSection<ModelSettingsScreen>(window, AppSection::models);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitUntil([&] { return screen->viewModel().model().has_value(); }));
        spin(300);
        // Opened from the model's settings, as its row there does.
        rig.services.setModelDetailPage(c.page);
        ASSERT_TRUE(waitUntil([&] { return c.typing.input(*screen) != nullptr; }));
        spin(500);
        QLineEdit* field = c.typing.input(*screen)->field();
        ASSERT_TRUE(field->isEnabled());

        // The pointer clicks into the field and rests there while the keys come.
        const QPoint spot = field->mapToGlobal(field->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(spot.x()), QString::number(spot.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        spin(200);
        QWidget* pointed = window.childAt(window.mapFromGlobal(spot));
        ASSERT_NE(pointed, nullptr);
        const QPoint before = onWindow(pointed, window);
        PinnedBanner* banner = window.scaffold()->pinnedBanner();
        ASSERT_FALSE(banner->isVisible());

        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        if (*c.typing.keys)
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"),
                     QLatin1String(c.typing.keys)});
        else
            xdotool({QStringLiteral("key"), QStringLiteral("BackSpace")});
        ASSERT_TRUE(waitUntil([&] { return banner->isVisible() && !banner->shownErrors().isEmpty(); }))
            << "no refusal in the banner; the field holds " << field->text().toStdString();
        spin(500);
        renderWindow(window, QStringLiteral("typed-refusal-%1-%2").arg(QLatin1String(c.name),
                                                                      pass.name));
        EXPECT_EQ(onWindow(pointed, window), before)
            << "moved from y " << before.y() << " to " << onWindow(pointed, window).y() << " under the pointer";
        EXPECT_EQ(window.childAt(window.mapFromGlobal(spot)), pointed);
    }
}

INSTANTIATE_TEST_SUITE_P(ModelSettingsSubPages, BannerWhileTyping, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

}
