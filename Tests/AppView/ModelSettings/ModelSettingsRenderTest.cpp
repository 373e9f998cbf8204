/*
 * Drives the model settings screens through a series of states and saves each one as PNG files at
 * two scales, once per look. Each test reaches its state through the services or the view model,
 * lets the event loop settle and grabs the widget. Apart from the saves succeeding, widgets being
 * found and the top page's values fitting, nothing is asserted, so a changed drawing alone fails
 * no test. The rig and its server live for a whole test, so whatever the light pass leaves stored
 * is still there for the dark pass.
 */
#include "ModelSettingsScreenFixture.h"

#include "AppView/AppView.h"
#include "AppView/Screens/ModelSettings/ProfileChip.h"
#include "AppView/Screens/ModelSettings/ProfileGroup.h"
#include "AppView/Screens/ModelSettings/ProfilesTab.h"
#include "AppView/Screens/ModelSettings/SettingsApplySheet.h"
#include "AppView/Screens/ModelSettings/SnapshotPresentation.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "Theme/Components/NavRow.h"
#include "Theme/ThemeText.h"
#include "Theme/Appearance.h"

#include <QDir>
#include <QPixmap>
#include <QPlainTextEdit>

#include <utility>

#include <gtest/gtest.h>

namespace {

using Fixture = ModelSettingsServer;
// The name ends up in the file names, so it must differ per look or the later pass overwrites the
// earlier pictures.
const Look screenLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// Writes the widget at 1x and 2x under the build tree's render folder.
void render(QWidget& widget, const QString& name)
{
    // Layout and repaints that are still queued would otherwise be missing from the picture.
    ModelSettingsScreenFixture::settle();
    const QString dir = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(widget.grab().save(dir + u'/' + name + QStringLiteral(".png")));
    // A 980 by 640 widget gets a pixmap of 1960 by 1280 pixels. The ratio of 2 must be set before
    // rendering: it keeps the painter in widget coordinates, so the drawing fills the pixmap
    // instead of its top left quarter.
    QPixmap hiDpi(widget.size() * 2);
    hiDpi.setDevicePixelRatio(2);
    // A new pixmap has undefined content, which would show through wherever the widget paints
    // nothing.
    hiDpi.fill(Qt::transparent);
    widget.render(&hiDpi);
    EXPECT_TRUE(hiDpi.save(dir + u'/' + name + QStringLiteral("@2x.png")));
}

class ModelSettingsRender : public testing::Test {
protected:
    // The main window showing a model's settings page.
    ModelSettingsScreen* openInWindow(AppView& window, const QString& modelID, std::optional<ModelSettingsPage> page)
    {
        // The window builds its screen from these three values once events run, so the search for
        // the screen has to come after the settle. A page of nullopt stands for the top page.
        rig.services->setRequestedSection(AppSection::models);
        rig.services->setModelDetailID(modelID);
        rig.services->setModelDetailPage(page);
        ModelSettingsScreenFixture::settle();
        auto* screen = window.findChild<ModelSettingsScreen*>();
        // ASSERT_NE needs a function that returns void, so a missing screen is recorded here and
        // returned as null; callers must check the result.
        EXPECT_NE(screen, nullptr);
        if (screen)
            ModelSettingsScreenFixture::waitLoaded(*screen, modelID);
        return screen;
    }
    ModelSettingsScreenFixture rig;
};

TEST_F(ModelSettingsRender, TopPagesOfAnOrdinaryAndAGgufModel)
{
    // Stored before any window exists, so the first load already brings these values.
    rig.fixture.storeSettings(Fixture::plain, R"({"turboquant_kv_enabled": true, "turboquant_kv_bits": 4})");
    for (const Look& look : screenLooks) {
        // Declared before the window, so it is still alive when the window is destroyed at the end
        // of the pass.
        Appearance appearance(look.scheme, false);
        AppView window(*rig.services);
        window.resize(980, 640);
        window.show();
        for (const auto& [model, name] : {std::pair{Fixture::plain, "plain"}, std::pair{Fixture::gguf, "gguf"}}) {
            ModelSettingsScreen* screen = openInWindow(window, model, std::nullopt);
            ASSERT_NE(screen, nullptr);
            ModelSettingsScreenFixture::settle();
            // Every row's value shows whole.
            for (const auto& [page, row] : screen->topPage()->rows())
                EXPECT_GE(row->valueText()->width(), row->valueText()->sizeHint().width())
                    << row->valueText()->text().toStdString();
            // The light pass over the plain model writes model-settings-top-plain-light.png and
            // its @2x twin.
            render(window, QStringLiteral("model-settings-top-%1-%2").arg(QLatin1String(name), QLatin1String(look.name)));
        }
    }
}

// Takes four pictures per look, and each state builds on the one before: a named profile, a
// previewed chip, unsaved working values, and no profile at all.
TEST_F(ModelSettingsRender, ProfilesPageInEachCardCase)
{
    bool made = false;
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        AppView window(*rig.services);
        window.resize(980, 1280);
        window.show();
        ModelSettingsScreen* screen = openInWindow(window, Fixture::plain, ModelSettingsPage::profiles);
        ASSERT_NE(screen, nullptr);
        ModelSettingsScreenVM& vm = screen->viewModel();
        const QString suffix = QLatin1String(look.name);
        // exchange returns the old value, false on the first pass and true afterwards. The
        // profiles are thus created once on the shared server, and the second pass only applies
        // one again.
        if (!std::exchange(made, true)) {
            rig.fixture.storeSettings(Fixture::plain, R"({"temperature": 0.7, "top_p": 0.95, "max_context_window": 32768,
                "enable_thinking": true, "turboquant_kv_enabled": true, "turboquant_kv_bits": 4, "reasoning_parser": "qwen3"})");
            // The settings went straight to the server after the screen had loaded, so the view
            // model must load again before it can save them as profiles.
            runTask(vm.load(Fixture::plain, rig.fixture.client, false));
            runTask(vm.saveWorkingAs(ProfileScope::global, QStringLiteral("Fast drafts"), rig.fixture.client));
            runTask(vm.saveWorkingAs(ProfileScope::model, QStringLiteral("Long context"), rig.fixture.client));
        } else {
            // The last look ended on no profile: follow the model's profile again.
            for (const ProfileDTO& profile : vm.profiles())
                if (profile.displayName == QLatin1String("Long context"))
                    runTask(vm.applyChip(ProfileScope::model, profile.name, rig.fixture.client));
        }
        ProfilesTab* page = screen->profilesTab();
        page->refreshNow();
        render(window, QStringLiteral("model-settings-profiles-named-") + suffix);

        // value(0) gives an empty name instead of reading out of range when the group has no
        // profiles.
        const QString global = page->group(ProfileScope::global)->inputs().names.value(0);
        page->previewChip(ProfileScope::global, global);
        render(window, QStringLiteral("model-settings-profiles-preview-") + suffix);
        page->previewChip(ProfileScope::global, global);

        // Holds the save of the edit back, so the page is pictured while the change is still
        // unsaved.
        rig.fixture.server.setFaults({{QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/settings"),
                                       QJsonObject{{"stall", true}}}});
        vm.editProfile(ModelSettingsProperty::temperature, QStringLiteral("1.1"));
        page->refreshNow();
        render(window, QStringLiteral("model-settings-profiles-working-") + suffix);
        // Lifted before the reset and the next pass, which need a server that answers.
        rig.fixture.server.setFaults({});

        runTask(vm.resetDefaults(rig.fixture.client));
        page->refreshNow();
        render(window, QStringLiteral("model-settings-profiles-none-") + suffix);
    }
}

// The sheet follows the view model's apply outcome. Each step sets an outcome, takes the picture
// and clears the outcome again, so that the next step does not start from the previous sheet.
TEST_F(ModelSettingsRender, ApplySheetStates)
{
    auto screen = rig.open(Fixture::plain);
    ModelSettingsScreenVM& vm = screen->viewModel();
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        const QString suffix = QLatin1String(look.name);
        // The sheet is looked up for every picture because clearing the outcome removes it. A
        // failed ASSERT leaves only this lambda, and the test goes on with the next state.
        const auto shot = [&](const QString& name) {
            SettingsApplySheet* sheet = screen->presentation()->sheet();
            ASSERT_NE(sheet, nullptr);
            sheet->adjustSize();
            render(*sheet, QStringLiteral("apply-sheet-%1-%2").arg(name, suffix));
        };
        vm.setApplyOutcome(SettingsApplyOutcome{SettingsApplyOutcome::Kind::recipeInput, std::nullopt, std::nullopt});
        screen->presentation()->sheet()->recipeEditor()->setPlainText(QStringLiteral("temperature: 0.4\ntop_p: 0.9"));
        vm.setApplyError(QStringLiteral("The recipe has no settings this server knows."));
        shot(QStringLiteral("recipe"));
        vm.setApplyError(std::nullopt);
        vm.setApplyOutcome(std::nullopt);

        // The second field tells two pictures apart: nullopt means the candidates are still being
        // fetched, while the empty DTO further down is an answer without a match.
        vm.setApplyOutcome(SettingsApplyOutcome{SettingsApplyOutcome::Kind::optimalCandidates, std::nullopt, std::nullopt});
        shot(QStringLiteral("fetching"));
        vm.setApplyOutcome(std::nullopt);

        runTask(vm.loadOptimalCandidates(rig.fixture.client));
        shot(QStringLiteral("candidates"));
        vm.setApplyOutcome(std::nullopt);

        OptimalCandidatesDTO none;
        vm.setApplyOutcome(SettingsApplyOutcome{SettingsApplyOutcome::Kind::optimalCandidates, none, std::nullopt});
        shot(QStringLiteral("no-match"));
        vm.setApplyOutcome(std::nullopt);

        runTask(vm.applyRecipe(QStringLiteral("temperature: 0.4\ntop_p: 0.9\nturboquant_kv_enabled: true"), rig.fixture.client));
        shot(QStringLiteral("result"));
        vm.setApplyOutcome(std::nullopt);
        // Lets the last sheet go before this pass's appearance is destroyed.
        ModelSettingsScreenFixture::settle();
    }
}

}
