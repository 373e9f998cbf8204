// The split tuner's layouts through a run against the development server,
// and its overrides menu.
#include "AppView/Screens/ModelSettings/ANESplitTuner.h"
#include "ModelSettingsTestSupport.h"
#include "Support/RunTask.h"
#include "Theme/Components/VORNButton.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Fixture = ModelSettingsServer;

// Gives nullptr when the tuner has no such button at the moment, which the tests use to tell the
// layouts apart. They look buttons up again after each step, because a pointer kept from an
// earlier layout may no longer be valid.
VORNButton* button(QWidget& tuner, const char* name)
{
    return tuner.findChild<VORNButton*>(QString::fromLatin1(name));
}

TEST(ANESplitTuner, ARunEndsInItsResultWhichTheAutosaveCarries)
{
    Fixture fixture;
    ModelSettingsScreenVM vm;
    loadModel(vm, fixture, Fixture::qwenAne);
    ANESplitTuner tuner(vm, fixture.client);
    tuner.show();
    ASSERT_TRUE(button(tuner, "ane-tuner-start"));
    EXPECT_FALSE(tuner.overridesMenu()->isHidden());

    button(tuner, "ane-tuner-start")->click();
    // Checked straight after the click with no event loop in between, so the running layout has to
    // be in place when click() returns.
    EXPECT_TRUE(vm.aneTuningIsRunning());
    EXPECT_TRUE(button(tuner, "ane-tuner-cancel"));
    EXPECT_TRUE(tuner.overridesMenu()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return button(tuner, "ane-tuner-use") != nullptr; }));
    auto* result = tuner.findChild<QLabel*>(QStringLiteral("ane-tuner-result"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("Winner: "))) << result->text().toStdString();
    EXPECT_TRUE(button(tuner, "ane-tuner-again"));

    // Clearing first means that a settings PUT found below was sent after the click on the use
    // button. The test triggers no save itself; it waits for the autosave.
    fixture.server.clearRequests();
    button(tuner, "ane-tuner-use")->click();
    ASSERT_TRUE(waitUntil([&] { return !fixture.settingsPuts(Fixture::qwenAne).isEmpty(); }));
    EXPECT_EQ(fixture.settingsPuts(Fixture::qwenAne).last().value(QStringLiteral("qwen35_ane_prefill_enabled")), true);
}

TEST(ANESplitTuner, OverridesFollowThePermissionsTheyDependOn)
{
    ModelSettingsScreenVM vm;
    vm.setModel(modelFromJson(R"({"id": "m", "ane_prefill_backend": "qwen"})"));
    // No client is needed, as this test works the menu and starts no run.
    ANESplitTuner tuner(vm, nullptr);
    QMenu* menu = tuner.overridesMenu()->menu();
    // Emits aboutToShow as opening the menu would, then writes one digit per action in menu order,
    // 1 for enabled and 0 for greyed.
    const auto enabled = [menu] {
        emit menu->aboutToShow();
        QString flags;
        for (QAction* action : menu->actions())
            flags += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return flags.toStdString();
    };
    EXPECT_EQ(enabled(), "111111");
    menu->actions()[3]->toggle();  // GDN on ANE off
    EXPECT_FALSE(vm.aneTuningAllowANEGDN());
    // Turning off the fourth action greys the fifth, which depends on it.
    EXPECT_EQ(enabled(), "111101");
    menu->actions()[0]->toggle();  // CPU offload off
    // Turning off the first action greys the second, third and sixth. The fifth is still grey from
    // the step before, which leaves the first and fourth enabled.
    EXPECT_EQ(enabled(), "100100");
    EXPECT_TRUE(vm.aneTuningAllowCPUGate());  // greyed, but kept

    vm.setModel(modelFromJson(R"({"id": "m", "ane_prefill_backend": "k2"})"));
    EXPECT_TRUE(tuner.overridesMenu()->isHidden());
}

}
