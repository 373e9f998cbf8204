// The profiles page by keyboard in the main window: after an action the keys
// stay on the page (not in the sidebar's search), Tab follows the page as it
// reads, and the controls that take the keys draw the focus ring.
#include "ModelSettingsScreenFixture.h"

#include "AppView/AppView.h"
#include "AppView/Screens/ModelSettings/ActiveProfileBanner.h"
#include "AppView/Screens/ModelSettings/ProfileChip.h"
#include "AppView/Screens/ModelSettings/ProfileDetailCard.h"
#include "AppView/Screens/ModelSettings/ProfileGroup.h"
#include "AppView/Screens/ModelSettings/ProfileRefreshButton.h"
#include "AppView/Screens/ModelSettings/ProfilesTab.h"
#include "AppView/Screens/ModelSettings/SaveAsPopover.h"
#include "Support/ImageChanges.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = ModelSettingsServer;

// Runs the page inside the whole main window, because the sidebar's search competes for the keys
// there. GoogleTest builds a new object for each test, so no focus or profile carries over. screen
// and page are null until open() has run, which each test calls first.
class ProfilesKeyboardTest : public testing::Test {
protected:
    void open()
    {
        window.resize(980, 1200);
        window.show();
        // Only an active window has a focus widget. Without this, QApplication::focusWidget()
        // could be null and the key events would have no target.
        QApplication::setActiveWindow(&window);
        // The section, the model and the page are requested before the events run, and the screen
        // is looked up only afterwards, since the window creates it in answer to these requests.
        rig.services->setRequestedSection(AppSection::models);
        rig.services->setModelDetailID(Fixture::plain);
        rig.services->setModelDetailPage(ModelSettingsPage::profiles);
        ModelSettingsScreenFixture::settle();
        screen = window.findChild<ModelSettingsScreen*>();
        ASSERT_NE(screen, nullptr);
        ModelSettingsScreenFixture::waitLoaded(*screen, Fixture::plain);
        page = screen->profilesTab();
        ASSERT_NE(page, nullptr);
    }

    // The keys are on the page, and a typed letter goes there, not into the search.
    void expectKeysOnThePage()
    {
        // Focus may move in events that are still queued, so they run before the focus widget is
        // read.
        ModelSettingsScreenFixture::settle();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // A shown control of the page that takes the keys, not the page itself.
        EXPECT_TRUE(page->isAncestorOf(focused)) << focused->metaObject()->className();
        EXPECT_TRUE(focused->isVisible() && (focused->focusPolicy() & Qt::TabFocus)) << focused->metaObject()->className();
        // A key that the control ignores travels up through its parents, which gives the window a
        // chance to put it into the search. The search must stay empty after that.
        QTest::keyClick(focused, Qt::Key_X);
        EXPECT_EQ(window.searchField()->text(), QString());
    }

    // The order of these members matters: the window is built from the services in rig and is
    // destroyed before them.
    ModelSettingsScreenFixture rig;
    AppView window{*rig.services};
    ModelSettingsScreen* screen = nullptr;
    ProfilesTab* page = nullptr;
};

TEST_F(ProfilesKeyboardTest, ApplyByKeyboardLeavesTheKeysOnThePage)
{
    open();
    // Slow is saved last and becomes the active profile. That leaves Fast inactive, so its card
    // can offer Apply.
    runTask(screen->viewModel().saveWorkingAs(ProfileScope::global, QStringLiteral("Fast"), rig.fixture.client));
    runTask(screen->viewModel().saveWorkingAs(ProfileScope::global, QStringLiteral("Slow"), rig.fixture.client));
    ModelSettingsScreenFixture::settle();
    ProfileGroup* global = page->group(ProfileScope::global);
    ProfileChip* fast = nullptr;
    // Chips are stored under an identity name that the test does not know, so it searches by the
    // shown text.
    for (ProfileChip* chip : global->chips())
        if (chip->displayText() == QStringLiteral("Fast"))
            fast = chip;
    ASSERT_NE(fast, nullptr);
    fast->setFocus(Qt::TabFocusReason);
    QTest::keyClick(fast, Qt::Key_Space);
    // The card changes after the key event, so the button is fetched only once it is there.
    ASSERT_TRUE(waitUntil([&] { return page->detailCard() && page->detailCard()->button(QStringLiteral("Apply")); }));
    VORNButton* apply = page->detailCard()->button(QStringLiteral("Apply"));
    apply->setFocus(Qt::TabFocusReason);
    QTest::keyClick(apply, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return page->banner()->titleText() == QStringLiteral("Fast"); }));
    // Applying closes the preview and takes the focused Apply button with it. The pause gives late
    // rebuilds time to move the focus before it is checked.
    spin(200);
    expectKeysOnThePage();
}

TEST_F(ProfilesKeyboardTest, SaveAsByKeyboardLeavesTheKeysOnThePage)
{
    open();
    VORNButton* saveCurrent = page->group(ProfileScope::global)->saveCurrentButton();
    saveCurrent->setFocus(Qt::TabFocusReason);
    QTest::keyClick(saveCurrent, Qt::Key_Space);
    ASSERT_TRUE(page->isSaveAsOpen());
    QLineEdit* name = page->saveAsPanel()->nameInput()->field();
    name->setFocus(Qt::TabFocusReason);
    // The field opens with a suggested name. Without selecting it first, the typed text would be
    // added to the suggestion.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Night"));
    QTest::keyClick(name, Qt::Key_Return);
    // The field that held the keys goes away with the panel, so the page has to pass the focus on
    // to another control.
    ASSERT_TRUE(waitUntil([&] { return !page->isSaveAsOpen(); }));
    spin(200);
    expectKeysOnThePage();
}

TEST_F(ProfilesKeyboardTest, TabFollowsThePageFromTopToBottom)
{
    open();
    runTask(screen->viewModel().saveWorkingAs(ProfileScope::model, QStringLiteral("Mine"), rig.fixture.client));
    ModelSettingsScreenFixture::settle();
    QWidget* first = page->group(ProfileScope::preset)->refreshButton();
    first->setFocus(Qt::TabFocusReason);
    QPoint previous = first->mapTo(page, QPoint(0, 0));
    int steps = 0;
    // Ends when Tab leaves the page. The limit of 40 stops a focus chain that circles inside the
    // page from looping forever.
    for (QWidget* at = first; steps < 40; ++steps) {
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (!at || !page->isAncestorOf(at))
            break;
        // Positions are mapped to the page so that controls in different parents can be compared.
        // On one line a control may sit up to 4 pixels higher: from (100, 50) a step to (180, 46)
        // passes, a step to (180, 45) does not.
        const QPoint here = at->mapTo(page, QPoint(0, 0));
        // Down the page, or along the same line.
        EXPECT_TRUE(here.y() > previous.y() || (here.y() >= previous.y() - 4 && here.x() > previous.x()))
            << at->metaObject()->className() << " at " << here.x() << "," << here.y() << " after " << previous.x()
            << "," << previous.y();
        previous = here;
    }
    // The step that leaves the page is not counted, so a walk that ends almost at once fails here
    // instead of passing with nothing checked.
    EXPECT_GT(steps, 3);
}

// A focused control looks different from the same control without the focus.
int pixelsChangedByFocus(QWidget* control)
{
    // The control may already have the focus. Both images would then be the same and the result
    // would be 0 even with a ring.
    control->clearFocus();
    ModelSettingsScreenFixture::settle();
    const QImage plain = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    ModelSettingsScreenFixture::settle();
    return clearlyChangedPixels(plain, control->grab().toImage());
}

TEST_F(ProfilesKeyboardTest, ApplyAndTheRefreshButtonDrawTheFocusRing)
{
    open();
    runTask(screen->viewModel().saveWorkingAs(ProfileScope::global, QStringLiteral("Fast"), rig.fixture.client));
    ModelSettingsScreenFixture::settle();
    // value(0) gives null for an empty list, where an index would be out of range, so the check
    // below can report it.
    ProfileChip* chip = page->group(ProfileScope::preset)->chips().value(0);
    ASSERT_NE(chip, nullptr);
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return page->detailCard() && page->detailCard()->button(QStringLiteral("Apply")); }));
    VORNButton* apply = page->detailCard()->button(QStringLiteral("Apply"));
    // These are lower bounds and not exact counts, because the number of changed pixels depends on
    // style and platform.
    EXPECT_GT(pixelsChangedByFocus(apply), 20);
    EXPECT_GT(pixelsChangedByFocus(page->group(ProfileScope::preset)->refreshButton()), 10);
    // Measuring the refresh button moved the focus away from Apply; it has to return before the
    // pictures are taken.
    apply->setFocus(Qt::TabFocusReason);
    ModelSettingsScreenFixture::settle();
    const QString dir = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(page->grab().save(dir + QStringLiteral("/profiles-focused-apply.png")));
    QWidget* card = page->detailCard();
    // Twice the pixels with a ratio of 2 keep the card at its logical size but draw it with double
    // detail. A new pixmap has undefined content, so it is filled before the card is drawn on it.
    QPixmap hiDpi(card->size() * 2);
    hiDpi.setDevicePixelRatio(2);
    hiDpi.fill(Qt::transparent);
    card->render(&hiDpi);
    EXPECT_TRUE(hiDpi.save(dir + QStringLiteral("/profiles-focused-apply@2x.png")));
}

}
