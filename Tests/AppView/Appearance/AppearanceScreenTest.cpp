// The Appearance screen: a fresh installation shows the defaults and stores
// nothing, each control writes its key at once (the store signals it), values
// it does not know leave the control unselected, Restore asks the tray exactly
// once; rendered light and dark at 1x and 2x for review.
#include "AppView/AppViewFixture.h"

#include "AppView/Screens/Appearance/AppearanceScreen.h"
#include "AppView/ViewModels/Appearance/AppearanceScreenVM.h"
#include "Menubar/MenubarIconRecovery.h"
#include "Shared/Preferences.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QSignalSpy>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

namespace {

// Finds a control by the label the user reads: the first control of the wanted type in the first
// row with that text. Rows without a label are skipped. The result is null if no row matches or
// the row holds no such control, and the tests use it unchecked, so the labels must match the
// screen's text exactly.
template<class Control>
Control* controlOf(const QWidget& screen, const QString& label)
{
    for (Row* row : screen.findChildren<Row*>()) {
        if (row->labelText() && row->labelText()->text() == label)
            return row->findChild<Control*>();
    }
    return nullptr;
}

// The keys that must stay unset on a fresh installation. A key missing here is neither cleared
// before that test nor checked after it.
const char* const keys[] = {"menubar.refreshInterval", "showDockIcon", "showLiveActivityInMenuBar",
                            "menubar.showAverageActivity", "menubar.showAlltimeActivity", "menubar.showCPU",
                            "menubar.showGPU", "menubar.showMemory", "menubar.modelLibraryScope",
                            "VORNEnhancedReadability", "VORNNumberScale"};

}

TEST(AppearanceScreenTest, FreshInstallationShowsDefaultsAndStoresNothing)
{
    // Preferences live as long as the process: earlier tests in it may have set some.
    for (const char* key : keys)
        Preferences::shared().remove(QLatin1String(key));
    AppViewFixture app;
    // The screen is built only after the keys are removed, so what it shows comes from its
    // defaults.
    AppearanceScreen screen(*app.services);
    EXPECT_EQ(controlOf<Popup>(screen, QStringLiteral("Refresh Interval"))->currentText(), QStringLiteral("1 s"));
    EXPECT_EQ(controlOf<Segmented>(screen, QStringLiteral("Number Scale"))->selectedIndex(), 0);
    EXPECT_EQ(controlOf<Segmented>(screen, QStringLiteral("Visible Models"))->selectedIndex(), 1);
    for (RowSwitch* control : screen.findChildren<RowSwitch*>())
        EXPECT_FALSE(control->isOn());
    // Showing a default must not store it: building the screen and reading its controls leaves
    // each key absent.
    for (const char* key : keys)
        EXPECT_FALSE(Preferences::shared().contains(QLatin1String(key))) << key;
}

TEST(AppearanceScreenTest, EachControlWritesItsKeyAtOnce)
{
    AppViewFixture app;
    AppearanceScreen screen(*app.services);
    // The spy starts after the screen is built, so it counts only what the click causes. One click
    // must give exactly one signal, with the key as its first argument.
    QSignalSpy changes(&Preferences::shared(), &Preferences::changed);
    controlOf<RowSwitch>(screen, QStringLiteral("CPU"))->click();
    EXPECT_TRUE(Preferences::shared().flag(QStringLiteral("menubar.showCPU")));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().first().toString(), QStringLiteral("menubar.showCPU"));

    // This goes through the view model instead of a click, and the control must follow the new
    // value.
    screen.viewModel().setValue(AppearanceScreenVM::modelLibraryScope, QStringLiteral("favorites"));
    EXPECT_EQ(Preferences::shared().text(QStringLiteral("menubar.modelLibraryScope")), QStringLiteral("favorites"));
    EXPECT_EQ(controlOf<Segmented>(screen, QStringLiteral("Visible Models"))->selectedIndex(), 0);

    // Values the controls do not offer leave them without a selection.
    Preferences::shared().setValue(QStringLiteral("menubar.refreshInterval"), 5);
    Preferences::shared().setValue(QStringLiteral("VORNNumberScale"), QStringLiteral("roman"));
    // An index of -1 means no selection. The interval 5 is not among the choices, so the popup
    // shows none rather than a wrong one; the later 0.5 is offered and selects its entry again,
    // which shows that the control keeps following the store.
    EXPECT_EQ(controlOf<Popup>(screen, QStringLiteral("Refresh Interval"))->currentIndex(), -1);
    EXPECT_EQ(controlOf<Segmented>(screen, QStringLiteral("Number Scale"))->selectedIndex(), -1);
    Preferences::shared().setValue(QStringLiteral("menubar.refreshInterval"), 0.5);
    EXPECT_EQ(controlOf<Popup>(screen, QStringLiteral("Refresh Interval"))->currentText(), QStringLiteral("0.5 s"));
}

TEST(AppearanceScreenTest, RestoreAsksTheTrayOncePerPress)
{
    AppViewFixture app;
    AppearanceScreen screen(*app.services);
    QSignalSpy requests(app.services.get(), &AppServices::menubarIconRestoreRequested);
    screen.restoreButton()->click();
    EXPECT_EQ(requests.size(), 1);
    // The second press must ask again: a request already made does not block the next.
    screen.restoreButton()->click();
    EXPECT_EQ(requests.size(), 2);
}

TEST(AppearanceScreenTest, TheTrayIconNoticePointsToTheRowWithRestore)
{
    AppViewFixture app;
    AppearanceScreen screen(*app.services);
    // Takes the notice shown for a hidden tray icon and checks that the path it gives really leads
    // to the Restore button.
    const QString text = MenubarIconRecovery::hiddenText(QStringLiteral("KDE"));
    const QString lead = QStringLiteral("Settings > Appearance > ");
    const qsizetype at = text.indexOf(lead);
    ASSERT_GE(at, 0);
    // What follows the lead is the row's title and a full stop: \"Tray Icon.\" becomes \"Tray
    // Icon\" once the last character is cut. This works only while the path closes the notice.
    QString title = text.mid(at + lead.size());
    title.chop(1);  // the closing full stop
    EXPECT_EQ(title, QStringLiteral("Tray Icon"));
    // The title from the notice is used to look up the row, so renaming the row without the
    // notice, or the reverse, fails here.
    EXPECT_EQ(controlOf<VORNButton>(screen, title), screen.restoreButton());
}

TEST(AppearanceScreenTest, Renders)
{
    // One home for the whole test: the settings file's place is fixed at its first use.
    AppViewFixture app;
    Preferences::shared().setValue(QStringLiteral("showLiveActivityInMenuBar"), true);
    Preferences::shared().setValue(QStringLiteral("menubar.showMemory"), true);
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        // Set before the screen is built and, being declared first, destroyed after it, so the
        // scheme holds for the screen's whole life. Each round builds a new screen, saved as
        // appearance-light or appearance-dark.
        Appearance appearance(look.scheme, false);
        AppearanceScreen screen(*app.services);
        EXPECT_TRUE(controlOf<RowSwitch>(screen, QStringLiteral("Live Activity"))->isOn());
        renderScreen(screen, QSize(720, 980), QStringLiteral("appearance-") + look.name);
    }
}
