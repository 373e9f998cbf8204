// The updates block of the Status screen over a fake update controller: the
// status row in each state, its one action, the channel and the switches.
#include "AppView/AppViewFixture.h"
#include "AppView/SectionRender.h"

#include "AppView/Screens/Status/StatusUpdatesSection.h"
#include "AppView/ViewModels/Status/StatusUpdatesVM.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One row of the state table: state and error are what the fake controller is given, the other
// fields are what the section must then show. The notice is left out because the test crosses it
// with all the rows.
struct StateCase {
    // Appears in the failure trace and is also the key by which RendersInLightAndDark picks its
    // rows, so renaming a row means renaming it there too.
    const char* name;
    UpdateCheckState state;
    // The controller's last error, which is separate from a reason carried inside the state. An
    // empty value matters as well: setting it clears the error left by the row before.
    std::optional<QString> error;
    QString primary;
    QString secondary;
    QString button;
    bool primaryKind;
    bool enabled;
    // True for the available-error row alone. A failed check keeps the ordinary secondary colour
    // even when its second line gives a reason.
    bool redSecondary;
};

// An offer whose size is not known. The second line must then put a dash where the size stands,
// "Ready to download · —" instead of "Ready to download · 10 MB".
AvailableUpdate unsized(const char* version, bool withImage = true)
{
    AvailableUpdate update = AppViewFixture::offer(version, withImage);
    update.sizeText.reset();
    return update;
}

// Builds the table anew on each call because some rows hold the current time. The expected time
// text is formatted with the default locale, so call this after the fixture has set that locale.
QList<StateCase> stateCases()
{
    // Used both as the controller's last error and as the reason inside a failed state. The
    // failed-asked and failed-in-background rows expect the same two lines from either source.
    const QString failure = QStringLiteral("HTTP 503: releases unavailable");
    return {
        {"idle-never", UpdateCheckState::idle(), {}, "Vorn is up to date", "Never checked", "Check Now", false, true,
         false},
        {"idle-error", UpdateCheckState::idle(QDateTime::currentDateTime()), failure, "Update check failed", failure,
         "Check Now", false, true, false},
        // A check that failed in the background (no error for the user) still says it failed.
        {"failed-never-succeeded", UpdateCheckState::failedCheck(std::nullopt), {}, "Update check failed",
         "No check has succeeded yet", "Check Now", false, true, false},
        {"failed-after-success", UpdateCheckState::failedCheck(QDateTime::currentDateTime()), {},
         "Update check failed",
         "Last successful check today at "
             + QLocale().toString(QDateTime::currentDateTime().time(), QLocale::ShortFormat),
         "Check Now", false, true, false},
        {"failed-asked", UpdateCheckState::failedCheck(std::nullopt), failure, "Update check failed",
         failure + "\nNo check has succeeded yet", "Check Now", false, true, false},
        // The background check's own reason, with nobody's error to show.
        {"failed-in-background", UpdateCheckState::failedCheck(std::nullopt, failure), {}, "Update check failed",
         failure + "\nNo check has succeeded yet", "Check Now", false, true, false},
        {"downloading", UpdateCheckState::downloading(42), {}, "Downloading update…", "Downloading · 42%",
         "Downloading… 42%", false, false, false},
        {"available", UpdateCheckState::available(AppViewFixture::offer("2.1.0")), {}, "Vorn 2.1.0 is available",
         "Ready to download · 10 MB", "Review Update", true, true, false},
        {"available-unsized", UpdateCheckState::available(unsized("2.1.0")), {}, "Vorn 2.1.0 is available",
         "Ready to download · —", "Review Update", true, true, false},
        {"available-error", UpdateCheckState::available(AppViewFixture::offer("2.1.0", false)),
         QStringLiteral("No installable DMG was attached to this release."), "Vorn 2.1.0 is available",
         "No installable DMG was attached to this release.", "Review Update", true, true, true},
        {"ready", UpdateCheckState::ready(AppViewFixture::offer("2.1.0")), {}, "Vorn 2.1.0 is available",
         "2.1.0 is ready to install", "Review Update", true, true, false},
        {"checking", UpdateCheckState::checking(), {}, "Checking for updates…", "Checking GitHub releases…",
         "Checking…", false, false, false},
    };
}

// Gives each test its own services and fake controller, under a fixed locale, since the expected
// texts contain times and dates in the US English form.
class StatusUpdatesSectionTest : public ::testing::Test {
protected:
    StatusUpdatesSectionTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    ~StatusUpdatesSectionTest() override { QLocale::setDefault(QLocale::c()); }

    AppViewFixture app;
    // Refers into app and must stay declared after it, because members are initialised in the
    // order of their declaration.
    FakeUpdateController& updates = *app.updates;
};

}

// Every state with and without the notice of a release that did not start:
// the notice stands on its own line above the state's usual second line,
// which it leaves as it is, drawn as a warning.
TEST_F(StatusUpdatesSectionTest, TheStatusRowFollowsEveryStateOfTheController)
{
    // A single section goes through all the combinations, so the test also catches text, colour or
    // visibility left over from the state before.
    StatusUpdatesSection section(*app.services);
    // Without this the notice line would report itself invisible whatever its state, since
    // isVisible is false while a parent is not shown.
    section.show();
    const QString failedRelease = QStringLiteral("Vorn 2.0.0 could not start on this computer and was not installed.");
    for (const std::optional<QString>& notice : {std::optional<QString>(), std::optional(failedRelease)})
    for (const StateCase& c : stateCases()) {
        // The assertions below are shared by 24 passes, 12 rows without and 12 with the notice, so
        // a failure has to name its row.
        SCOPED_TRACE(std::string(c.name) + (notice ? " with the notice" : ""));
        updates.setNotice(notice);
        updates.setLastError(c.error);
        updates.setState(c.state);
        QCoreApplication::processEvents();  // the layout places the lines
        EXPECT_EQ(section.noticeLine()->isVisible(), notice.has_value());
        if (notice) {
            EXPECT_EQ(section.noticeLine()->text(), *notice);
            EXPECT_EQ(section.noticeLine()->currentColor(), readableColor(&VORNTheme::redDot)(vornTheme()));
            // QRect::bottom is the last pixel row inside the rectangle, so a strict comparison
            // with the next top means that the two lines do not overlap.
            EXPECT_LT(section.noticeLine()->geometry().bottom(), section.secondaryLine()->geometry().top());
        }
        EXPECT_EQ(section.primaryLine()->text(), c.primary);
        EXPECT_EQ(section.secondaryLine()->text(), c.secondary);
        EXPECT_EQ(section.actionButton()->text(), c.button);
        EXPECT_EQ(section.actionButton()->isEnabled(), c.enabled);
        EXPECT_EQ(section.actionButton()->buttonStyle().kind,
                  c.primaryKind ? VORNButtonStyle::Kind::primary : VORNButtonStyle::Kind::normal);
        EXPECT_EQ(section.actionButton()->buttonStyle().size, VORNButtonStyle::Size::small);
        EXPECT_EQ(section.secondaryLine()->currentColor(),
                  c.redSecondary ? readableColor(&VORNTheme::redDot)(vornTheme()) : vornTheme().textSecondary);
    }
}

TEST_F(StatusUpdatesSectionTest, TheActionChecksOrAsksForConfirmationAndDoesNothingWhileBusy)
{
    StatusUpdatesSection section(*app.services);
    section.show();
    QTest::mouseClick(section.actionButton(), Qt::LeftButton);
    EXPECT_EQ(updates.checkCount, 1);

    // The click tests the disabled button, and the direct performAction call tests that the view
    // model refuses by itself. Both counters must stay where the first click left them.
    for (const UpdateCheckState& busy : {UpdateCheckState::checking(), UpdateCheckState::downloading(7)}) {
        updates.setState(busy);
        QTest::mouseClick(section.actionButton(), Qt::LeftButton);
        section.viewModel().performAction();
        EXPECT_EQ(updates.checkCount, 1);
        EXPECT_EQ(updates.confirmationRequests, 0);
    }

    // Without a disk image the controller only records its error, shown in red under the primary line.
    updates.setState(UpdateCheckState::available(AppViewFixture::offer("2.1.0", false)));
    QTest::mouseClick(section.actionButton(), Qt::LeftButton);
    // The request is counted although the offer has no image. The state stays available, and the
    // error takes the place of the second line.
    EXPECT_EQ(updates.confirmationRequests, 1);
    EXPECT_EQ(updates.state().kind, UpdateCheckState::Kind::available);
    EXPECT_EQ(section.primaryLine()->text(), QStringLiteral("Vorn 2.1.0 is available"));
    EXPECT_EQ(section.secondaryLine()->text(), QStringLiteral("No installable DMG was attached to this release."));
    EXPECT_EQ(section.secondaryLine()->currentColor(), readableColor(&VORNTheme::redDot)(vornTheme()));

    // Removes the error that the previous click recorded, so that the ready state starts without
    // it.
    updates.setLastError(std::nullopt);
    updates.setState(UpdateCheckState::ready(AppViewFixture::offer("2.1.0")));
    QTest::mouseClick(section.actionButton(), Qt::LeftButton);
    // The counter runs on through the test: one request from the offer without an image and one
    // from this click.
    EXPECT_EQ(updates.confirmationRequests, 2);
    EXPECT_EQ(updates.confirmationUpdate()->version, QStringLiteral("2.1.0"));
}

TEST_F(StatusUpdatesSectionTest, TheChannelAndSwitchesWriteToTheControllerAndFollowIt)
{
    StatusUpdatesSection section(*app.services);
    Popup* channel = section.channelPicker();
    QStringList labels;
    for (int i = 0; i < channel->count(); ++i)
        labels << channel->itemText(i);
    // The order matters as well as the names, because the choice below is made by index.
    EXPECT_EQ(labels, (QStringList{"Stable", "Release Candidate", "Dev"}));
    EXPECT_EQ(channel->currentText(), QStringLiteral("Stable"));

    // Stands for the user picking index 1. The visible label "Release Candidate" must reach the
    // controller as the stored value release_candidate.
    emit channel->activated(1);
    EXPECT_EQ(updates.channel(), QStringLiteral("release_candidate"));
    // One click flips each switch, so the values expected below also fix the starting ones:
    // automatic check and notification on, background download off.
    section.autoCheckSwitch()->click();
    section.backgroundDownloadSwitch()->click();
    section.autoNotifySwitch()->click();
    EXPECT_FALSE(updates.autoCheck());
    EXPECT_TRUE(updates.backgroundDownload());
    EXPECT_FALSE(updates.autoNotify());

    // What the controller changes itself shows at once.
    updates.setChannel(QStringLiteral("dev"));
    // Undoes the value that the click above has set, so the switch must really move to pass the
    // check.
    updates.setBackgroundDownload(false);
    EXPECT_EQ(channel->currentText(), QStringLiteral("Dev"));
    EXPECT_FALSE(section.backgroundDownloadSwitch()->isOn());
    // No events are processed before the check, so the section has to update its text within the
    // setState call.
    updates.setState(UpdateCheckState::checking());
    EXPECT_EQ(section.primaryLine()->text(), QStringLiteral("Checking for updates…"));
}

TEST_F(StatusUpdatesSectionTest, LastCheckedTextSaysTodayOrTheDate)
{
    // The current time is an argument of lastCheckedText, which keeps this test independent of the
    // clock.
    const QDateTime now(QDate(2026, 12, 19), QTime(15, 30));
    EXPECT_EQ(StatusUpdatesVM::lastCheckedText(std::nullopt, now), QStringLiteral("Never checked"));
    EXPECT_EQ(StatusUpdatesVM::lastCheckedText(QDateTime(QDate(2026, 12, 19), QTime(9, 5)), now),
              QStringLiteral("Last checked today at 9:05 AM"));
    // The calendar date decides, not the hours passed: 9:40 PM on the 18th is less than 18 hours
    // before now, yet it is written with its date.
    EXPECT_EQ(StatusUpdatesVM::lastCheckedText(QDateTime(QDate(2026, 12, 18), QTime(21, 40)), now),
              QStringLiteral("Last checked Dec 18, 2026 9:40 PM"));
}

// A build without the release key says so where the offer would read "Ready to download".
TEST_F(StatusUpdatesSectionTest, ABuildWithoutTheReleaseKeySaysItCannotVerifyUpdates)
{
    updates.verifies = false;
    updates.setState(UpdateCheckState::available(AppViewFixture::offer("2.1.0")));
    StatusUpdatesVM vm(updates);
    EXPECT_EQ(vm.primaryLine(), QStringLiteral("Vorn 2.1.0 is available"));
    EXPECT_EQ(vm.secondaryLine(), QStringLiteral("This build cannot verify updates"));
    // The message replaces the download text as plain information, so it must not be flagged for
    // the error colour.
    EXPECT_FALSE(vm.secondaryIsError());
    SectionHost host;
    host.place(new StatusUpdatesSection(*app.services));
    host.render(720, QStringLiteral("status-updates-no-signing-key"));
    updates.verifies = true;
}

// A release that did not start here is a notice above the usual line, not a
// failed check, and it stays while a check fails.
TEST_F(StatusUpdatesSectionTest, AReleaseThatDidNotStartIsANoticeNotAFailedCheck)
{
    const QString notice = QStringLiteral("Vorn 2.0.0 could not start on this computer and was not installed.");
    updates.setNotice(notice);
    const QString refused = QStringLiteral("Could not connect to the update server: the connection was refused.");
    // The same notice is tried beside an offer and beside a failed check that has its own error,
    // which shows that neither state pushes it out.
    const struct {
        const char* name;
        UpdateCheckState state;
        std::optional<QString> error;
    } looks[] = {{"available", UpdateCheckState::available(AppViewFixture::offer("2.0.0")), std::nullopt},
                 {"failed", UpdateCheckState::failedCheck(QDateTime::currentDateTime()), refused}};
    for (const auto& shown : looks) {
        updates.setState(shown.state);
        updates.setLastError(shown.error);
        for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
            // Declared before the host and therefore destroyed after it, so the chosen scheme is
            // in place while the section is built, drawn and checked.
            Appearance appearance(look.scheme, false);
            SectionHost host;
            auto* section = new StatusUpdatesSection(*app.services);
            host.place(section);
            host.render(720, QStringLiteral("status-updates-notice-%1-%2").arg(QLatin1String(shown.name),
                                                                             QLatin1String(look.name)));
            EXPECT_EQ(section->noticeLine()->text(), notice);
            // The expected colour is worked out from the theme in force at this moment, so the
            // check holds for the light and the dark scheme.
            EXPECT_EQ(section->noticeLine()->currentColor(), readableColor(&VORNTheme::redDot)(vornTheme()));
        }
    }
    updates.setNotice(std::nullopt);
    updates.setLastError(std::nullopt);
}

TEST_F(StatusUpdatesSectionTest, RendersInLightAndDark)
{
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        Appearance appearance(look.scheme, false);
        // Picks looks that differ in layout or colour: a red second line, a disabled button with
        // progress, the plain idle row and a second line that has two lines of text.
        for (const char* name : {"available-error", "downloading", "idle-never", "failed-in-background"}) {
            for (const StateCase& c : stateCases()) {
                if (QLatin1String(c.name) != QLatin1String(name))
                    continue;
                // The controller is set before the section exists, so these pictures also show
                // that a new section takes over the current state without waiting for a change.
                updates.setLastError(c.error);
                updates.setState(c.state);
            }
            SectionHost host;
            host.place(new StatusUpdatesSection(*app.services));
            host.render(720, QStringLiteral("status-updates-%1-%2").arg(QLatin1String(name), QLatin1String(look.name)));
        }
    }
}
