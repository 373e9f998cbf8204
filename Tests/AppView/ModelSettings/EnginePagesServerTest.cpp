// The engine pages and the external engine row against the development
// server: what a model shows once loaded, and what each control sends.
#include "AppView/Screens/ModelSettings/AccelerationPage.h"
#include "AppView/Screens/ModelSettings/EnginePage.h"
#include "AppView/Screens/ModelSettings/SettingsRowSet.h"
#include "AppView/Screens/ModelSettings/ExperimentalSection.h"
#include "AppView/Screens/ModelSettings/ExternalEngineRow.h"
#include "AppView/Screens/ModelSettings/PrefillAcceleratorGroup.h"
#include "AppView/ViewModels/ModelSettings/ExperimentalSectionRows.h"
#include "AppView/ViewModels/ModelSettings/PrefillAcceleratorModel.h"
#include "ModelSettingsScreenFixture.h"
#include "ModelSettingsTestSupport.h"
#include "Theme/Components/HintLine.h"
#include "Support/RunTask.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/RowBase.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/VORNButton.h"

#include <QJsonValue>

#include <gtest/gtest.h>

namespace {

namespace Model = PrefillAcceleratorModel;

// Needs a loaded model, since it is dereferenced without a check. A record without an engine list
// gives an empty list.
QList<ExternalEngineOption> enginesOf(const ModelSettingsScreenVM& vm)
{
    return vm.model()->externalEngines.value_or(QList<ExternalEngineOption>{});
}

// Picks the option that holds the value, as a user would. The signal is emitted by hand after the
// index is set, because changing an index from code is not the same as a user's choice. A failure
// in here ends only this function; the calling test goes on.
void choose(Popup* popup, const QVariant& value)
{
    // Callers pass the result of findChild directly, so a row without a popup is caught here.
    ASSERT_TRUE(popup);
    for (int i = 0; i < popup->count(); ++i)
        if (popup->itemData(i) == value) {
            popup->setCurrentIndex(i);
            emit popup->activated(i);
            return;
        }
    FAIL() << "no option " << value.toString().toStdString();
}

// A GGUF model has no engine stored, yet its switch shows on and cannot be changed, so the switch
// state cannot be read from externalEngine() alone.
TEST(EnginePagesServer, GgufModelShowsTheEngineSwitchOnAndLocked)
{
    ModelSettingsServer fixture;
    ModelSettingsScreenVM vm;
    loadModel(vm, fixture, ModelSettingsServer::gguf);
    ASSERT_TRUE(vm.model());
    ExternalEngineRow row(vm, fixture.client, enginesOf(vm));
    EXPECT_TRUE(vm.externalEngine().isEmpty());
    EXPECT_TRUE(row.engineSwitch()->isOn());
    EXPECT_FALSE(row.engineSwitch()->isEnabled());
    EXPECT_TRUE(row.picker()->isHidden());  // no explicit engine yet
}

TEST(EnginePagesServer, SwitchingAnEngineOnAndOffSavesEachTime)
{
    ModelSettingsServer fixture;
    ModelSettingsScreenVM vm;
    loadModel(vm, fixture, ModelSettingsServer::plain);
    ExternalEngineRow row(vm, fixture.client, enginesOf(vm));
    // A click on a disabled switch does nothing, and the wait below would then run out with a less
    // clear failure.
    ASSERT_TRUE(row.engineSwitch()->isEnabled());
    row.engineSwitch()->click();
    // Saving is asynchronous, so each step waits for the number of PUT requests to grow before it
    // reads the newest body.
    ASSERT_TRUE(waitUntil([&] { return fixture.settingsPuts(ModelSettingsServer::plain).size() == 1; }));
    EXPECT_FALSE(fixture.settingsPuts(ModelSettingsServer::plain)[0].value(QStringLiteral("external_engine")).toString().isEmpty());
    row.engineSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return fixture.settingsPuts(ModelSettingsServer::plain).size() == 2; }));
    const QJsonObject off = fixture.settingsPuts(ModelSettingsServer::plain)[1];
    // Switching off has to send the key with an explicit null. A body that merely leaves the key
    // out fails here.
    EXPECT_TRUE(off.contains(QStringLiteral("external_engine")) && off.value(QStringLiteral("external_engine")).isNull());
}

TEST(EnginePagesServer, ChoosingAHelperSendsItWithItsLayerCount)
{
    // The development server is told of one usable device with room for 6 layers, so the later
    // choice of 4 is within its range.
    ModelSettingsServer fixture({{QStringLiteral("VORN_DEV_PREFILL_DEVICES"),
                                  QStringLiteral(R"([{"node_id": "n-1", "name": "studio", "online": true,
                                                      "version_ok": true, "layers_fit": 6}])")}});
    ModelSettingsScreenVM vm;
    loadModel(vm, fixture, ModelSettingsServer::deepseek);
    ASSERT_TRUE(vm.prefillHelperSupported());
    PrefillAcceleratorGroup group(vm, fixture.client, {});
    group.show();
    // The candidates come from the server after the group is shown. The rows are refreshed only
    // once they are there, otherwise the picker would have no "n-1" to choose.
    ASSERT_TRUE(waitUntil([&] { return vm.prefillHelperCandidates().size() == 1; }));
    EXPECT_TRUE(group.isPolling());
    group.rowSet().refresh();

    choose(group.rowSet().row(QString::fromLatin1(Model::pickerRow))->findChild<Popup*>(), QStringLiteral("n-1"));
    ASSERT_TRUE(waitUntil([&] { return fixture.settingsPuts(ModelSettingsServer::deepseek).size() == 1; }));
    QJsonObject body = fixture.settingsPuts(ModelSettingsServer::deepseek)[0];
    EXPECT_EQ(body.value(QStringLiteral("prefill_helper_node_id")).toString(), QStringLiteral("n-1"));
    // Choosing a helper sends the layer count along as null, so no number is set until the user
    // picks one.
    EXPECT_TRUE(body.contains(QStringLiteral("prefill_helper_layers"))
                && body.value(QStringLiteral("prefill_helper_layers")).isNull());

    // The layer row appears for a chosen helper; picking a count saves both again.
    group.rowSet().refresh();
    RowBase* layers = group.rowSet().row(QString::fromLatin1(Model::layersRow));
    ASSERT_FALSE(layers->isHidden());
    choose(layers->findChild<Popup*>(), QVariant(qint64(4)));
    ASSERT_TRUE(waitUntil([&] { return fixture.settingsPuts(ModelSettingsServer::deepseek).size() == 2; }));
    body = fixture.settingsPuts(ModelSettingsServer::deepseek)[1];
    // The helper's id is sent again with the count, so the two settings travel together in each
    // save.
    EXPECT_EQ(body.value(QStringLiteral("prefill_helper_node_id")).toString(), QStringLiteral("n-1"));
    EXPECT_EQ(body.value(QStringLiteral("prefill_helper_layers")).toInt(), 4);

    // The same helper again sends nothing.
    choose(group.rowSet().row(QString::fromLatin1(Model::pickerRow))->findChild<Popup*>(), QStringLiteral("n-1"));
    // There is no event to wait for when nothing should happen, so the test lets time pass and
    // checks that the count is still 2.
    spin(300);
    EXPECT_EQ(fixture.settingsPuts(ModelSettingsServer::deepseek).size(), 2);

    // Hidden, the group stops reading the helper's status.
    group.hide();
    EXPECT_FALSE(group.isPolling());
    // Counted after hiding, so that earlier reads do not matter. The number must be the same after
    // a wait long enough for further polling to show.
    const int reads = fixture.countRequests(QStringLiteral("GET"),
                                            QStringLiteral("/admin/api/prefill-helper/models/") + ModelSettingsServer::deepseek);
    spin(2500);
    EXPECT_EQ(fixture.countRequests(QStringLiteral("GET"),
                                    QStringLiteral("/admin/api/prefill-helper/models/") + ModelSettingsServer::deepseek),
              reads);
}

// The second load goes into the view model the page already uses, so the group must appear through
// the page's own update and not because the page was built anew.
TEST(EnginePagesServer, AccelerationPageHasTheHelperGroupOnlyWhereOffered)
{
    ModelSettingsServer fixture;
    ModelSettingsScreenVM vm;
    loadModel(vm, fixture, ModelSettingsServer::plain);
    AccelerationPage page(vm, fixture.client, {});
    page.show();
    EXPECT_TRUE(page.prefillGroup()->isHidden());
    loadModel(vm, fixture, ModelSettingsServer::deepseek);
    EXPECT_FALSE(page.prefillGroup()->isHidden());
}

TEST(EnginePagesServer, AnExternalEngineDimsEachEnginePageUnderItsNote)
{
    ModelSettingsScreenFixture rig;
    for (const auto& [model, external] : {std::pair{ModelSettingsServer::gguf, true},
                                          std::pair{ModelSettingsServer::qwenAne, false}}) {
        auto screen = rig.open(model);
        for (ModelSettingsPage page :
             {ModelSettingsPage::acceleration, ModelSettingsPage::memory, ModelSettingsPage::experimental}) {
            rig.services->setModelDetailPage(page);
            ModelSettingsScreenFixture::settle();
            // Looked up anew for each page, because the screen's current page changes with the
            // setting above.
            auto* wrapper = qobject_cast<EnginePage*>(screen->page());
            ASSERT_TRUE(wrapper) << int(page);
            // Only the content is disabled. The note is checked separately on the wrapper, and
            // must be visible exactly when the content is dimmed.
            EXPECT_EQ(wrapper->content()->isEnabled(), !external) << int(page);
            EXPECT_EQ(wrapper->note()->isVisibleTo(wrapper), external) << int(page);
        }
        // The detail page is shared by the services, not owned by one screen, so it is cleared
        // before the next model opens.
        rig.services->setModelDetailPage(std::nullopt);
    }
}

TEST(EnginePagesServer, IndexCacheSwitchedOffStaysOffAfterTheReload)
{
    ModelSettingsScreenFixture rig;
    // A stored frequency other than 0 makes the switch start on, which the test needs before it
    // can switch it off.
    rig.fixture.storeSettings(ModelSettingsServer::deepseek, R"({"index_cache_freq": 8})");
    rig.services->setModelDetailPage(ModelSettingsPage::experimental);
    // Gives null when the row or its switch is absent. The pointer belongs to the screen passed
    // in, so it must be fetched again for a new screen.
    const auto indexSwitch = [](ModelSettingsScreen& screen) {
        auto* section = qobject_cast<ExperimentalSection*>(qobject_cast<EnginePage*>(screen.page())->content());
        RowBase* row = section->rowSet().row(QLatin1String(ExperimentalSectionRows::indexCache));
        return row ? row->findChild<RowSwitch*>() : nullptr;
    };
    auto screen = rig.open(ModelSettingsServer::deepseek);
    RowSwitch* toggle = indexSwitch(*screen);
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isOn());
    toggle->click();
    // A missing key would give an undefined value, which does not equal 0, so only a stored 0 ends
    // this wait.
    ASSERT_TRUE(waitUntil([&] {
        return rig.fixture.storedSettings(ModelSettingsServer::deepseek).value(QStringLiteral("index_cache_freq")) == 0;
    }));
    // The server holding 0 is not enough: the screen must also have no unsaved change and no save
    // pending, or the switch would be read before the reload has had its say.
    ASSERT_TRUE(waitUntil([&] { return !screen->viewModel().profileDirty() && !screen->viewModel().isAutoSavePending(); }));
    ModelSettingsScreenFixture::settle();
    EXPECT_FALSE(toggle->isOn());  // the save's reload reads the stored 0 as off
    // Closes the first screen, so that the state of the second can only come from what was stored.
    // From here on toggle points to a destroyed switch.
    screen.reset();

    auto again = rig.open(ModelSettingsServer::deepseek);
    RowSwitch* reopened = indexSwitch(*again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->isOn());
    reopened->click();  // on again: the usual frequency, not the 0 that meant off
    // The expected text is "4", not the 8 stored at the start: the earlier frequency was
    // overwritten by the 0 and is not brought back.
    EXPECT_EQ(again->viewModel().indexCacheFreq(), QStringLiteral("4"));
}

}
