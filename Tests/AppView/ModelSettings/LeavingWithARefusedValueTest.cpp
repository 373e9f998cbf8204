// Leaving a model's settings through the main window (another section, another
// model, closing the window) while a value is refused and other edits wait:
// nothing is sent or dropped until the user chooses.
#include "ModelSettingsScreenFixture.h"

#include "AppView/AppView.h"
#include "AppView/SettingsSidebar.h"
#include "AppView/SidebarRow.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/TextInput.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = ModelSettingsServer;

const QString refusedMessage = QStringLiteral("Top P must be in (0, 1].");

// One way of leaving, as a trigger and a check that it went through. Both take the window and the
// services because some ways act on a widget and others only on the services.
struct LeaveWay {
    const char* name;
    std::function<void(AppView&, AppServices&)> leave;
    // Where the window is once the user let it go.
    std::function<bool(AppView&, AppServices&)> left;
};

// GoogleTest finds this by argument lookup and prints the way's name in failure output; without it
// the struct would be dumped as raw bytes.
void PrintTo(const LeaveWay& way, std::ostream* os) { *os << way.name; }

class LeavingWithARefusedValue : public testing::TestWithParam<LeaveWay> {
protected:
    // The window is shown and active before anything is opened, since retype() depends on keyboard
    // focus. A fatal failure here also keeps the test body from running.
    void SetUp() override
    {
        window.resize(980, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        rig.services->setRequestedSection(AppSection::models);
        rig.services->setModelDetailID(Fixture::plain);
        ModelSettingsScreenFixture::settle();
        ASSERT_NE(screen(), nullptr);
        ModelSettingsScreenFixture::waitLoaded(*screen(), Fixture::plain);
    }

    // Looked up on each call and never cached: leaving can remove or replace the screen, so the
    // result may be null and callers assert on it before going further.
    ModelSettingsScreen* screen() const { return window.findChild<ModelSettingsScreen*>(); }

    TextInput* input(const char* row) const
    {
        return screen()->topPage()->generationSection()->input(QLatin1String(row));
    }

    // Goes through real focus and key events, so the edit takes the same path as a user's typing.
    // The old text is selected and erased first; otherwise "1.5" would be added to whatever the
    // field held.
    static void retype(TextInput* field, const QString& text)
    {
        field->field()->setFocus(Qt::MouseFocusReason);
        field->field()->selectAll();
        QTest::keyClick(field->field(), Qt::Key_Backspace);
        QTest::keyClicks(field->field(), text);
    }

    // Top P refused, Context Window typed, both past the autosave delay.
    void typeARefusedAndAnotherEdit()
    {
        // 1.5 lies outside (0, 1], so the value is refused. Waiting for the error before the
        // second field is touched makes sure the refusal already stands when the valid edit
        // arrives.
        retype(input(GenerationSectionRows::topP), QStringLiteral("1.5"));
        ASSERT_TRUE(waitUntil([&] { return screen()->viewModel().lastError() == refusedMessage; }));
        retype(input(GenerationSectionRows::contextWindow), QStringLiteral("16384"));
        // 400 ms beyond the autosave delay gives the Context Window edit every chance to be sent
        // on its own, so the empty list of PUTs checked later means it was really held back.
        spin(static_cast<int>(screen()->viewModel().autoSaveDelay().count()) + 400);
    }

    // The ASSERTs return from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // before they use the question box.
    void expectStillAsked()
    {
        ASSERT_NE(screen(), nullptr);
        QMessageBox* question = screen()->leaveQuestionBox();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->informativeText().contains(refusedMessage));
        EXPECT_EQ(rig.services->modelDetailID(), Fixture::plain);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(screen()->footerError(), refusedMessage);
        EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::plain).isEmpty());
    }

    // Reads what the fixture's server holds, not the view model, so a match shows that the value
    // was really saved.
    QJsonValue stored(const char* key) { return rig.fixture.storedSettings(Fixture::plain).value(QLatin1String(key)); }

    ModelSettingsScreenFixture rig;
    // Declared after the rig because it is built from the rig's services; members are destroyed in
    // reverse order, so the window also goes before those services do.
    AppView window{*rig.services};
};

TEST_P(LeavingWithARefusedValue, AsksAndKeepsEditingUntilTheValueIsFixed)
{
    typeARefusedAndAnotherEdit();
    GetParam().leave(window, *rig.services);
    ModelSettingsScreenFixture::settle();
    ASSERT_NO_FATAL_FAILURE(expectStillAsked());

    DestructiveConfirmation::cancelButton(screen()->leaveQuestionBox())->click();  // keep editing
    ModelSettingsScreenFixture::settle();
    // The question box may have taken activation, and the retyping below needs the main window to
    // have it again.
    QApplication::setActiveWindow(&window);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(rig.services->modelDetailID(), Fixture::plain);
    EXPECT_EQ(screen()->footerError(), refusedMessage);  // the sampling checks name no single field
    retype(input(GenerationSectionRows::topP), QStringLiteral("0.9"));
    GetParam().leave(window, *rig.services);
    ModelSettingsScreenFixture::settle();
    // The save arrives asynchronously, so this polls for the edit that had been waiting; top_p is
    // then read without a further wait.
    EXPECT_TRUE(waitUntil([&] { return stored("max_context_window") == 16384; }));
    EXPECT_EQ(stored("top_p"), 0.9);
    EXPECT_TRUE(GetParam().left(window, *rig.services));
}

TEST_P(LeavingWithARefusedValue, DiscardDropsTheEditsAndLeaves)
{
    typeARefusedAndAnotherEdit();
    GetParam().leave(window, *rig.services);
    ModelSettingsScreenFixture::settle();
    ASSERT_NO_FATAL_FAILURE(expectStillAsked());

    // For review: the window as it waits for the choice, and the question.
    const QString dir = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(dir);
    // The way's name keeps the instances from overwriting each other's images.
    const QString name = dir + QStringLiteral("/leaving-refused-") + QLatin1String(GetParam().name);
    EXPECT_TRUE(window.grab().save(name + QStringLiteral(".png")));
    EXPECT_TRUE(screen()->leaveQuestionBox()->grab().save(name + QStringLiteral("-question.png")));

    DestructiveConfirmation::actionButton(screen()->leaveQuestionBox())->click();  // discard
    ModelSettingsScreenFixture::settle();
    // Leaves time for a late save to show up, so that the empty list of PUTs below covers more
    // than the moment of the click.
    spin(400);
    EXPECT_TRUE(GetParam().left(window, *rig.services));
    EXPECT_TRUE(rig.fixture.settingsPuts(Fixture::plain).isEmpty());
}

// The checks differ because the ways end differently: the sidebar removes the screen and clears
// the model ID, another model needs a screen showing that model, and closing only hides the
// window, which the test object still owns. For AnotherModel the trigger sets the new ID directly,
// yet expectStillAsked() wants the old ID in place while the question is open.
const LeaveWay leaveWays[] = {
    {"Sidebar",
     [](AppView& window, AppServices&) {
         QTest::mouseClick(window.sidebar()->row(AppSection::appearance), Qt::LeftButton);
     },
     [](AppView& window, AppServices& services) {
         return !window.findChild<ModelSettingsScreen*>() && !services.modelDetailID();
     }},
    {"AnotherModel", [](AppView&, AppServices& services) { services.setModelDetailID(Fixture::thinker); },
     [](AppView& window, AppServices& services) {
         ModelSettingsScreen* screen = window.findChild<ModelSettingsScreen*>();
         return screen && screen->modelID() == Fixture::thinker && services.modelDetailID() == Fixture::thinker;
     }},
    {"CloseWindow", [](AppView& window, AppServices&) { window.close(); },
     [](AppView& window, AppServices&) { return !window.isVisible(); }},
};

// Test name suffixes must be unique and hold only letters, digits and underscores, which a new
// way's name has to respect.
INSTANTIATE_TEST_SUITE_P(ModelSettings, LeavingWithARefusedValue, testing::ValuesIn(leaveWays),
                         [](const testing::TestParamInfo<LeaveWay>& info) { return std::string(info.param.name); });

}
