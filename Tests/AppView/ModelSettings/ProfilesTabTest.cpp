/*
 * Drives the profiles page with clicks and keys against a test server and checks the page, the
 * view model and the recorded requests together. A typical test saves profiles through the view
 * model, refreshes the page, finds a chip by its identity name and acts on it. It then waits for
 * the view model to change, lets the page settle and reads the widgets. Timing is part of the
 * behaviour: a single click acts only after the double-click interval, so the click helpers
 * include that wait.
 */
#include "AppView/ScreenRender.h"
#include "ModelSettingsScreenFixture.h"

#include "AppView/Screens/ModelSettings/ActiveProfileBanner.h"
#include "AppView/Screens/ModelSettings/ProfileChip.h"
#include "AppView/Screens/ModelSettings/ProfileDetailCard.h"
#include "AppView/Screens/ModelSettings/ProfileGroup.h"
#include "AppView/Screens/ModelSettings/ProfilesTab.h"
#include "AppView/Screens/ModelSettings/SaveAsPopover.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Fixture = ModelSettingsServer;

// The server records a request body as text inside its own JSON entry, so it is parsed a second
// time here. A missing or broken body gives an empty object, which then fails the comparison in
// the test.
QJsonObject bodyOf(const QJsonObject& request)
{
    return QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
}

class ProfilesTabTest : public testing::Test {
protected:
    // The profiles page of the plain model, after the view model made the given profiles.
    void openProfiles()
    {
        // Unlike the navigation afterwards, this creates the screen, and the test owns it. The
        // page pointer belongs to the screen and is valid only as long as the screen lives.
        screen = rig.open(Fixture::plain);
        rig.services->setModelDetailPage(ModelSettingsPage::profiles);
        ModelSettingsScreenFixture::settle();
        page = screen->profilesTab();
        ASSERT_NE(page, nullptr);
    }
    ModelSettingsScreenVM& vm() { return screen->viewModel(); }
    std::shared_ptr<VORNClient> client() { return rig.fixture.client; }
    // The identity name of the first profile of a list with this display name.
    static QString identity(const QList<ProfileDTO>& list, const QString& displayName)
    {
        // The first match wins, so tests give each profile its own display name. No match gives an
        // empty string, which is also how the tests see that a profile is gone.
        for (const ProfileDTO& profile : list)
            if (profile.displayName == displayName)
                return profile.name;
        return {};
    }
    void singleClick(ProfileChip* chip)
    {
        // Kept to show that the click alone changes nothing; the preview may move only after the
        // wait below.
        const auto before = page->preview();
        QTest::mouseClick(chip, Qt::LeftButton);
        // It acts only once the double-click interval is over.
        EXPECT_EQ(page->preview(), before);
        // The extra 100 ms put the check safely past the chip's delayed action. They also keep two
        // calls in a row from being taken for a double click.
        spin(QApplication::doubleClickInterval() + 100);
        ModelSettingsScreenFixture::settle();
    }
    void doubleClick(ProfileChip* chip)
    {
        // The plain click comes first, as with a real mouse, so the chip has a selection pending
        // that the double click must cancel.
        QTest::mouseClick(chip, Qt::LeftButton);
        QTest::mouseDClick(chip, Qt::LeftButton);
        ModelSettingsScreenFixture::settle();
    }

    // rig holds the server and the services and is declared first, so the screen is destroyed
    // before the things it uses.
    ModelSettingsScreenFixture rig;
    std::unique_ptr<ModelSettingsScreen> screen;
    ProfilesTab* page = nullptr;
};

TEST_F(ProfilesTabTest, ClickingAGlobalChipPreviewsItAndApplyMakesItActive)
{
    openProfiles();
    runTask(vm().saveWorkingAs(ProfileScope::global, QStringLiteral("Fast"), client()));
    // The profile saved last becomes active, which is why the banner reads Slow. Fast is left
    // inactive, so there is something to apply.
    runTask(vm().saveWorkingAs(ProfileScope::global, QStringLiteral("Slow"), client()));
    page->refreshNow();
    // Chips, previews and server paths use the identity name, while banner and card show the
    // display name, so tests need both.
    const QString fast = identity(vm().templates(), QStringLiteral("Fast"));
    ProfileGroup* global = page->group(ProfileScope::global);
    ASSERT_NE(global->chip(fast), nullptr);
    EXPECT_EQ(global->chip(fast)->displayText(), QStringLiteral("Fast"));
    EXPECT_EQ(page->banner()->titleText(), QStringLiteral("Slow"));

    singleClick(global->chip(fast));
    ASSERT_EQ(page->preview(), (ActiveProfileState::NamedProfileRef{ProfileScope::global, fast}));
    EXPECT_TRUE(global->chip(fast)->flags().previewed);
    EXPECT_EQ(page->detailCard()->inputs().name, QStringLiteral("Fast"));
    VORNButton* apply = page->detailCard()->button(QStringLiteral("Apply"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    // The view model changes once the server has answered. Only then do the queued page updates
    // run, and only after those are the widgets read.
    ASSERT_TRUE(waitUntil([&] { return vm().activeProfileState() == ActiveProfileState::namedProfile(ProfileScope::global, fast); }));
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(page->preview(), std::nullopt);
    EXPECT_EQ(page->banner()->titleText(), QStringLiteral("Fast"));
    EXPECT_EQ(page->banner()->subtitleText(), QStringLiteral("Global profile · active on this model"));
    EXPECT_TRUE(global->chip(fast)->flags().active);
    EXPECT_EQ(page->detailCard()->badges(), QStringList{QStringLiteral("ACTIVE")});

    // A second click on a previewed chip closes the preview; a chip of another group moves it.
    singleClick(global->chip(fast));
    // The profile is active by now, and its preview still opens and closes as before.
    singleClick(global->chip(fast));
    EXPECT_EQ(page->preview(), std::nullopt);
}

TEST_F(ProfilesTabTest, ChipsAreReachedByTabAndActOnSpaceOrEnter)
{
    openProfiles();
    runTask(vm().saveWorkingAs(ProfileScope::global, QStringLiteral("Fast"), client()));
    runTask(vm().saveWorkingAs(ProfileScope::global, QStringLiteral("Slow"), client()));
    page->refreshNow();
    ModelSettingsScreenFixture::settle();
    screen->activateWindow();
    // Tab moves the focus only inside the active window, so the screen has to be activated before
    // any key is sent.
    QApplication::setActiveWindow(screen.get());
    const QString fast = identity(vm().templates(), QStringLiteral("Fast"));
    ProfileChip* chip = page->group(ProfileScope::global)->chip(fast);
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(chip->focusPolicy() & Qt::ClickFocus);  // a click leaves no ring behind

    // Tab walks the chips of the page.
    QWidget* before = chip->previousInFocusChain();
    // Starting from the neighbour in the focus chain keeps the walk short. The loop allows 40
    // steps because the chain also holds widgets that Tab passes over, and it stops there if the
    // chip is never reached.
    before->setFocus(Qt::TabFocusReason);
    QWidget* reached = nullptr;
    for (int step = 0; step < 40 && reached != chip; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget();
    }
    ASSERT_EQ(reached, chip);
    QTest::keyClick(chip, Qt::Key_Space);
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(page->preview(), (ActiveProfileState::NamedProfileRef{ProfileScope::global, fast}));
    // The picture is taken here because the chip has the focus and its preview is open; the next
    // key closes the preview again.
    renderScreen(*screen, QSize(760, 900), QStringLiteral("profiles-chip-focus"));
    // Return acts like Space, and a second press on the previewed chip closes the preview.
    QTest::keyClick(page->group(ProfileScope::global)->chip(fast), Qt::Key_Return);
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(page->preview(), std::nullopt);
}

struct RenameCase {
    const char* name;
    ProfileScope scope;
    // When true, the rename is ended by Return and then the field also loses the focus; when
    // false, losing the focus is the only trigger.
    bool byReturn;
};

void PrintTo(const RenameCase& c, std::ostream* out)
{
    *out << c.name;
}

// ProfilesTabTest already derives from testing::Test. TestWithParam would add a second Test base,
// so only the parameter interface is mixed in.
class ProfileRenames : public ProfilesTabTest, public testing::WithParamInterface<RenameCase> {};

TEST_P(ProfileRenames, ADoubleClickRenamesOnceWithTheDisplayNameOnly)
{
    const RenameCase& c = GetParam();
    openProfiles();
    runTask(vm().saveWorkingAs(c.scope, QStringLiteral("Draft"), client()));
    page->refreshNow();
    const bool global = c.scope == ProfileScope::global;
    // Global profiles are listed as templates and model profiles under the model. The list, the
    // path and the expected body all follow from this choice.
    const QString name = identity(global ? vm().templates() : vm().profiles(), QStringLiteral("Draft"));
    ASSERT_FALSE(name.isEmpty());
    const QString path = global ? QStringLiteral("/admin/api/profile-templates/") + name
                                : QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/profiles/") + name;
    ProfileChip* chip = page->group(c.scope)->chip(name);
    ASSERT_NE(chip, nullptr);
    // Drops the requests made while saving, so that only those of the rename are counted.
    rig.fixture.server.clearRequests();

    doubleClick(chip);
    ASSERT_TRUE(chip->isRenaming());
    EXPECT_EQ(chip->renameField()->text(), QStringLiteral("Draft"));
    // Waits out the time in which the first click would have acted, which shows that the double
    // click really cancelled it.
    spin(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(page->preview(), std::nullopt) << "a double click never also selects";

    QLineEdit* field = chip->renameField();
    field->setText(QStringLiteral("  Quick  "));
    if (c.byReturn)
        QTest::keyClick(field, Qt::Key_Return);
    // The event is sent directly to the field, so the test does not depend on real window focus.
    // After Return it is a second reason to save, and it must not lead to a second request.
    QFocusEvent leave(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(field, &leave);
    ASSERT_TRUE(waitUntil([&] { return vm().profileDisplayName(c.scope, name) == QLatin1String("Quick"); }));
    // The name has already changed at this point. The pause leaves time for a late duplicate to
    // arrive before the requests are counted.
    spin(200);

    const QList<QJsonObject> puts = rig.fixture.server.requestsTo(QStringLiteral("PUT"), path);
    ASSERT_EQ(puts.size(), 1);
    // The objects are compared as a whole, so an additional key such as the settings would fail. A
    // model profile also states that no template should be saved along with it.
    const QJsonObject expected = global ? QJsonObject{{"display_name", "Quick"}}
                                        : QJsonObject{{"display_name", "Quick"}, {"also_save_as_template", false}};
    EXPECT_EQ(bodyOf(puts.first()), expected);
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(page->group(c.scope)->chip(name)->displayText(), QStringLiteral("Quick"));
}

INSTANTIATE_TEST_SUITE_P(Commits, ProfileRenames,
                         testing::Values(RenameCase{"global_by_return", ProfileScope::global, true},
                                         RenameCase{"global_by_leaving", ProfileScope::global, false},
                                         RenameCase{"model_by_return", ProfileScope::model, true},
                                         RenameCase{"model_by_leaving", ProfileScope::model, false}),
                         [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST_F(ProfilesTabTest, EscapeAndUnchangedRenamesSendNothing)
{
    openProfiles();
    runTask(vm().saveWorkingAs(ProfileScope::global, QStringLiteral("Same"), client()));
    page->refreshNow();
    const QString name = identity(vm().templates(), QStringLiteral("Same"));
    ProfileChip* chip = page->group(ProfileScope::global)->chip(name);
    rig.fixture.server.clearRequests();

    doubleClick(chip);
    chip->renameField()->setText(QStringLiteral("Other"));
    // Escape drops a name that really differs. The two attempts after it end with Return but hold
    // nothing to save: " Same " trims to the current name, and blanks trim to nothing.
    QTest::keyClick(chip->renameField(), Qt::Key_Escape);
    EXPECT_FALSE(chip->isRenaming());
    doubleClick(chip);
    chip->renameField()->setText(QStringLiteral(" Same "));
    QTest::keyClick(chip->renameField(), Qt::Key_Return);
    doubleClick(chip);
    chip->renameField()->setText(QStringLiteral("   "));
    QTest::keyClick(chip->renameField(), Qt::Key_Return);
    // When nothing should be sent there is no event to wait for, so a fixed pause gives an
    // unwanted request time to show up.
    spin(200);
    EXPECT_TRUE(rig.fixture.server.requestsTo(QStringLiteral("PUT"), QStringLiteral("/admin/api/profile-templates/") + name)
                    .isEmpty());
}

TEST_F(ProfilesTabTest, TheTrashDeletesTheModelProfileAndReloads)
{
    openProfiles();
    runTask(vm().saveWorkingAs(ProfileScope::model, QStringLiteral("Gone"), client()));
    page->refreshNow();
    const QString name = identity(vm().profiles(), QStringLiteral("Gone"));
    ProfileChip* chip = page->group(ProfileScope::model)->chip(name);
    ASSERT_NE(chip, nullptr);
    // The trash button sits on the detail card, so the profile has to be previewed before it can
    // be deleted.
    singleClick(chip);
    VORNButton* trash = page->detailCard()->button(QStringLiteral("trash"));
    ASSERT_NE(trash, nullptr);
    trash->click();
    // Waits for the profile to leave the view model's list, which covers both the request and the
    // reload. The chip and the preview are checked only after that.
    ASSERT_TRUE(waitUntil([&] { return identity(vm().profiles(), QStringLiteral("Gone")).isEmpty(); }));
    ModelSettingsScreenFixture::settle();
    EXPECT_EQ(rig.fixture.server
                  .requestsTo(QStringLiteral("DELETE"),
                              QStringLiteral("/admin/api/models/") + Fixture::plain + QStringLiteral("/profiles/") + name)
                  .size(),
              1);
    EXPECT_EQ(page->group(ProfileScope::model)->chip(name), nullptr);
    EXPECT_EQ(page->preview(), std::nullopt);
}

TEST_F(ProfilesTabTest, AFailedDeleteReportsAndStillClosesThePreview)
{
    openProfiles();
    runTask(vm().saveWorkingAs(ProfileScope::global, QStringLiteral("Kept"), client()));
    page->refreshNow();
    const QString name = identity(vm().templates(), QStringLiteral("Kept"));
    singleClick(page->group(ProfileScope::global)->chip(name));
    // Only this template's path fails, and the fault is set after the save, so creating the
    // profile works as usual.
    rig.fixture.server.setFaults({{QStringLiteral("/admin/api/profile-templates/") + name, QJsonObject{{"status", 500}}}});
    page->detailCard()->button(QStringLiteral("trash"))->click();
    ASSERT_TRUE(waitUntil([&] { return vm().lastError().has_value(); }));
    ModelSettingsScreenFixture::settle();
    // The preview closes even though the server refused. The chip stays because the profile still
    // exists, and the screen's footer shows the view model's error unchanged.
    EXPECT_EQ(page->preview(), std::nullopt);
    EXPECT_NE(page->group(ProfileScope::global)->chip(name), nullptr);
    EXPECT_EQ(screen->footerError(), *vm().lastError());
}

TEST_F(ProfilesTabTest, SaveAsOpensWithASuggestionAndClosesAfterTheSave)
{
    openProfiles();
    page->group(ProfileScope::global)->saveCurrentButton()->click();
    EXPECT_TRUE(page->isSaveAsOpen());
    EXPECT_EQ(page->saveAsScope(), ProfileScope::global);
    // The suggestion has to reach two places: the name kept by the page and the text in the field.
    // Otherwise saving without typing could use another name than the one shown.
    EXPECT_EQ(page->saveAsName(), vm().suggestSaveAsName());
    EXPECT_EQ(page->saveAsPanel()->nameInput()->text(), vm().suggestSaveAsName());

    // The field is emptied first so that typing starts from nothing. Key events then show that the
    // page's name follows each edit and not just a text set by code.
    page->saveAsPanel()->nameInput()->setText(QString());
    QTest::keyClicks(page->saveAsPanel()->nameInput()->field(), QStringLiteral("Night"));
    EXPECT_EQ(page->saveAsName(), QStringLiteral("Night"));
    EXPECT_TRUE(page->saveAsPanel()->saveButton()->isEnabled());
    page->saveAsPanel()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isSaveAsOpen(); }));
    EXPECT_FALSE(identity(vm().templates(), QStringLiteral("Night")).isEmpty());

    // Return with a blank name saves nothing and still closes.
    page->group(ProfileScope::model)->saveCurrentButton()->click();
    page->saveAsPanel()->nameInput()->field()->clear();
    QTest::keyClicks(page->saveAsPanel()->nameInput()->field(), QStringLiteral("  "));
    // Blanks disable the button, but Return does not go through the button. That path needs its
    // own guard, which is why the list size is compared before and after.
    EXPECT_FALSE(page->saveAsPanel()->saveButton()->isEnabled());
    const int before = int(vm().profiles().size());
    QTest::keyClick(page->saveAsPanel()->nameInput()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !page->isSaveAsOpen(); }));
    EXPECT_EQ(vm().profiles().size(), before);
}

TEST_F(ProfilesTabTest, EditOnServerOpensTheServerScreenAtTheDefaultProfile)
{
    openProfiles();
    VORNButton* edit = nullptr;
    // The button is found by its visible text, so a change of the wording, including the arrow,
    // must be made here too.
    for (VORNButton* button : page->findChildren<VORNButton*>())
        if (button->text() == QStringLiteral("Edit on Server →"))
            edit = button;
    ASSERT_NE(edit, nullptr);
    edit->click();
    // The click leaves its request in the services, where the section and the place within it are
    // separate values. Both are needed to land on the default profile and not just on the server
    // screen.
    EXPECT_EQ(rig.services->requestedServerAnchor(), ServerAnchor::defaultProfile);
    EXPECT_EQ(rig.services->requestedSection(), AppSection::server);
}

}
