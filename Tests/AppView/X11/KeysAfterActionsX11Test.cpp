// Where the keys go after an action that rebuilds or replaces what had them,
// by real keys through the X server (XTest on the test's own desktop with
// openbox) in the main window against the development server: on a shown
// control of the screen (or the sidebar) in view, never on the sidebar's
// search, and the next Tab stays out of the search too.
#include "AppView/ModelSettings/ModelSettingsScreenFixture.h"

#include "AppView/AppView.h"
#include "AppView/X11/ActiveSection.h"
#include "AppView/Screens/ModelSettings/ActiveProfileBanner.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/ProfileChip.h"
#include "AppView/Screens/ModelSettings/ProfileDetailCard.h"
#include "AppView/Screens/ModelSettings/ProfilesTab.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/Screens/Security/SecurityScreen.h"
#include "AppView/SettingsSidebar.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "AppView/ViewModels/Security/SecuritySubKeyFormVM.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = ModelSettingsServer;

void key(const char* name) { xdotool({QStringLiteral("key"), QString::fromLatin1(name)}); }

void clickOn(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QAbstractButton* buttonLabelled(QWidget* area, const QString& label)
{
    for (QAbstractButton* button : area->findChildren<QAbstractButton*>())
        if (button->isVisible() && (button->text() == label || button->accessibleName() == label))
            return button;
    return nullptr;
}

struct Rig {
    ModelSettingsScreenFixture app;
    AppView window{*app.services};
};

// Does the action; answers where the keys should end: the screen shown then
// (by default) or another part of the window.
struct ActionCase {
    const char* name;
    std::function<void(Rig&)> act;
    std::function<QList<QWidget*>(Rig&)> homes = [](Rig& rig) { return QList<QWidget*>{rig.window.scaffold()->screen()}; };
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

ModelSettingsScreen* openModel(Rig& rig, std::optional<ModelSettingsPage> page)
{
    rig.app.services->setModelDetailID(Fixture::plain);
    rig.app.services->setModelDetailPage(page);
    auto* screen = openActiveSection<ModelSettingsScreen>(rig.window, AppSection::models);
    if (screen)
        ModelSettingsScreenFixture::waitLoaded(*screen, Fixture::plain);
    return screen;
}

// Space on a profile chip, Tab to Apply, Return.
void applyProfile(Rig& rig)
{
    ModelSettingsScreen* screen = openModel(rig, ModelSettingsPage::profiles);
    ASSERT_NE(screen, nullptr);
    for (const char* name : {"Fast", "Slow"})
        runTask(screen->viewModel().saveWorkingAs(ProfileScope::global, QString::fromLatin1(name), rig.app.fixture.client));
    ModelSettingsScreenFixture::settle();
    ProfilesTab* page = screen->profilesTab();
    ASSERT_TRUE(tabUntil([&] {
        auto* chip = qobject_cast<ProfileChip*>(QApplication::focusWidget());
        return chip && chip->displayText() == QStringLiteral("Fast");
    }, 80));
    key("space");
    ASSERT_TRUE(waitUntil([&] { return page->detailCard() && page->detailCard()->button(QStringLiteral("Apply")); }));
    VORNButton* apply = page->detailCard()->button(QStringLiteral("Apply"));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == apply; }, 40));
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return page->banner()->titleText() == QStringLiteral("Fast"); }));
}

// "+ New", a name and a key typed, Tab to Create, Return.
void createSubKey(Rig& rig)
{
    auto* screen = openActiveSection<SecurityScreen>(rig.window, AppSection::security);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().apiKeySet(); }));
    QAbstractButton* newButton = buttonLabelled(screen, QStringLiteral("New"));
    ASSERT_NE(newButton, nullptr);
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == newButton; }));
    key("space");
    ASSERT_TRUE(waitUntil([&] { return screen->subKeyForm().showCreate(); }));
    ASSERT_TRUE(tabUntil([&] {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field && field->placeholderText() == QStringLiteral("Claude Code on laptop");
    }, 10));
    xdotool({QStringLiteral("type"), QStringLiteral("laptop")});
    key("Tab");
    xdotool({QStringLiteral("type"), QStringLiteral("my-sub-key-1")});
    QAbstractButton* create = buttonLabelled(screen, QStringLiteral("Create"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == create; }, 10));
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return !screen->subKeyForm().showCreate() && !screen->viewModel().subKeys().isEmpty(); }));
}

// A refused Top P, Back, "Discard Changes": the models library shows.
void discardChanges(Rig& rig)
{
    ModelSettingsScreen* screen = openModel(rig, std::nullopt);
    ASSERT_NE(screen, nullptr);
    TextInput* topP = screen->topPage()->generationSection()->input(QLatin1String(GenerationSectionRows::topP));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == topP->field(); }, 80));
    key("ctrl+a");
    xdotool({QStringLiteral("type"), QStringLiteral("1.5")});
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().refusedField() == QStringLiteral("top_p"); }));
    clickOn(screen->backButton());
    QMessageBox* question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = screen->leaveQuestionBox()) && question->isActiveWindow(); }));
    clickOn(DestructiveConfirmation::actionButton(question));
    ASSERT_TRUE(waitUntil([&] { return rig.window.scaffold()->screen() != screen; }));
}

// The keys on a control of another screen, the window closed, then the
// tray's "model settings" row: the window opens on the model's settings.
void openFromTheTray(Rig& rig)
{
    ASSERT_NE(openActiveSection<QWidget>(rig.window, AppSection::server), nullptr);
    ASSERT_TRUE(tabUntil([&] { return rig.window.scaffold()->screen()->isAncestorOf(QApplication::focusWidget()); }));
    rig.window.close();
    ASSERT_TRUE(waitUntil([&] { return !rig.window.isVisible(); }));
    rig.app.services->setModelDetailID(Fixture::plain);
    rig.app.services->setRequestedSection(AppSection::models);
    rig.window.show();
    rig.window.raise();
    rig.window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return rig.window.isActiveWindow(); }));
    auto* screen = qobject_cast<ModelSettingsScreen*>(rig.window.scaffold()->screen());
    ASSERT_NE(screen, nullptr);
    ModelSettingsScreenFixture::waitLoaded(*screen, Fixture::plain);
}

const ActionCase actions[] = {
    {"profiles_apply", applyProfile},
    {"security_create", createSubKey},
    // The library's rows may come later: the sidebar, which reads before it, is a home too.
    {"discard_changes", discardChanges,
     [](Rig& rig) { return QList<QWidget*>{rig.window.scaffold()->screen(), rig.window.sidebar()}; }},
    {"model_settings_from_the_tray", openFromTheTray},
};

class KeysAfterActions : public testing::TestWithParam<ActionCase> {};

bool inOneOf(const QList<QWidget*>& areas, QWidget* widget)
{
    return std::any_of(areas.begin(), areas.end(), [&](QWidget* area) { return area == widget || area->isAncestorOf(widget); });
}

TEST_P(KeysAfterActions, TheKeysStayOnAShownControlOutOfTheSearch)
{
    Rig rig;
    GetParam().act(rig);
    if (HasFatalFailure())
        return;
    spin(500);  // a late rebuild or a queued hand-over
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, rig.window.searchField());
    EXPECT_TRUE(inOneOf(GetParam().homes(rig), focused)) << controlName(focused).toStdString();
    EXPECT_TRUE(focused->focusPolicy() & Qt::TabFocus) << controlName(focused).toStdString();
    EXPECT_FALSE(focused->visibleRegion().isEmpty()) << controlName(focused).toStdString() << " is out of view";

    // From the sidebar, Tab goes on into the screen, or round to the search when it has no control yet.
    if (!rig.window.scaffold()->screen()->isAncestorOf(focused))
        return;
    key("Tab");
    waitUntil([&] { return QApplication::focusWidget() != focused; }, std::chrono::seconds(2));
    EXPECT_NE(QApplication::focusWidget(), rig.window.searchField())
        << "Tab from " << controlName(focused).toStdString() << " went to the search";
}

INSTANTIATE_TEST_SUITE_P(Window, KeysAfterActions, testing::ValuesIn(actions),
                         [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

}
