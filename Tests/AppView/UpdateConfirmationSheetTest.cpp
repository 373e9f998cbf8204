/*
 * Drives the update sheet with a fake controller whose state and last error are set by hand, and
 * checks which release notes images may be fetched. A sheet takes the offer it shows, the
 * controller it follows and two callbacks, the first for Later and the second for installing. Its
 * texts and install button depend on whether the controller's state holds the same version as the
 * sheet's offer. The controller is declared before the sheets that refer to it, so it outlives
 * them.
 */
#include "FakeUpdateController.h"

#include "AppView/ReleaseNotesImageGroup.h"
#include "AppView/ReleaseNotesImageView.h"
#include "AppView/UpdateConfirmationSheet.h"
#include "Theme/Components/VORNButton.h"

#include <QNetworkAccessManager>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// Both addresses are the same for every offer, so two offers made from a version alone differ in
// nothing else.
AvailableUpdate offer(const char* version, std::optional<QString> size = std::nullopt, QString notes = {})
{
    return {QString::fromLatin1(version), size, notes, QUrl("https://releases.test/v1"), QUrl("https://releases.test/v1.tar")};
}

}

TEST(UpdateConfirmationSheet, TextsFollowWhetherThisVersionIsReady)
{
    // One flag, installable, drives two checks that must agree: the install button is enabled
    // exactly when the text explaining why it is unavailable is empty.
    struct Case {
        const char* name;
        UpdateCheckState state;
        std::optional<QString> size;
        const char* subtitle;
        const char* sizeLine;
        const char* button;
        bool installable;
    };
    const AvailableUpdate mine = offer("2.0.0");
    const AvailableUpdate other = offer("2.1.0");
    // The wording changes only when this very version is ready. With 2.1.0 ready and 2.0.0 shown,
    // the sheet keeps the download texts and its button is disabled. The button is enabled only
    // where the state holds the shown version, as available or ready.
    const Case cases[] = {
        {"available", UpdateCheckState::available(mine), QString("12.5 MB"),
         "Review the release notes before downloading and relaunching.", "Download size: 12.5 MB",
         "Download, Install & Relaunch", true},
        {"sizeUnknown", UpdateCheckState::available(mine), std::nullopt,
         "Review the release notes before downloading and relaunching.", "Download size: Unknown",
         "Download, Install & Relaunch", true},
        {"ready", UpdateCheckState::ready(mine), QString("12.5 MB"),
         "The update is downloaded. Review the release notes before relaunching.", "Downloaded and ready to install",
         "Install & Relaunch", true},
        {"readyWithAnother", UpdateCheckState::ready(other), QString("1 MB"),
         "Review the release notes before downloading and relaunching.", "Download size: 1 MB",
         "Download, Install & Relaunch", false},
        {"idle", UpdateCheckState::idle(), QString("1 MB"),
         "Review the release notes before downloading and relaunching.", "Download size: 1 MB",
         "Download, Install & Relaunch", false},
        {"downloading", UpdateCheckState::downloading(40), QString("1 MB"),
         "Review the release notes before downloading and relaunching.", "Download size: 1 MB",
         "Download, Install & Relaunch", false},
    };
    for (const Case& c : cases) {
        FakeUpdateController updates;
        updates.setState(c.state);
        // Only the sheet's copy gets the size; the offer in the controller's state has none. The
        // size line must therefore come from the sheet's own offer, and the differing size must
        // not stop the two from matching.
        AvailableUpdate shown = mine;
        shown.sizeText = c.size;
        UpdateConfirmationSheet sheet(shown, updates, [] {}, [] {});
        EXPECT_EQ(sheet.subtitleText(), c.subtitle) << c.name;
        EXPECT_EQ(sheet.sizeLineText(), c.sizeLine) << c.name;
        EXPECT_EQ(sheet.installButton()->text(), c.button) << c.name;
        EXPECT_EQ(sheet.installButton()->isEnabled(), c.installable) << c.name;
        EXPECT_EQ(sheet.unavailableText().isEmpty(), c.installable) << c.name;
        EXPECT_EQ(sheet.size(), QSize(680, 560));
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    }
}

TEST(UpdateConfirmationSheet, FollowsTheControllerWhileOpen)
{
    FakeUpdateController updates;
    const AvailableUpdate mine = offer("2.0.0", QString("3 MB"));
    updates.setState(UpdateCheckState::available(mine));
    UpdateConfirmationSheet sheet(mine, updates, [] {}, [] {});
    EXPECT_EQ(sheet.installButton()->text(), "Download, Install & Relaunch");
    EXPECT_TRUE(sheet.errorText().isEmpty());

    // No event loop runs between this change and the checks, so the sheet has to update within the
    // setState() call. The same holds for the error below.
    updates.setState(UpdateCheckState::ready(mine));
    EXPECT_EQ(sheet.installButton()->text(), "Install & Relaunch");
    EXPECT_EQ(sheet.sizeLineText(), "Downloaded and ready to install");

    updates.setLastError(QString("The download failed."));
    EXPECT_EQ(sheet.errorText(), "The download failed.");
    updates.setLastError(std::nullopt);
    EXPECT_TRUE(sheet.errorText().isEmpty());
}

TEST(UpdateConfirmationSheet, ButtonsRunTheirActions)
{
    FakeUpdateController updates;
    const AvailableUpdate mine = offer("2.0.0");
    updates.setState(UpdateCheckState::ready(mine));
    int laters = 0;
    int confirms = 0;
    // Separate counters show a swapped pair of callbacks, since each button is clicked once. The
    // Later click comes first and must leave the sheet able to take the install click.
    UpdateConfirmationSheet sheet(mine, updates, [&] { ++laters; }, [&] { ++confirms; });
    sheet.laterButton()->click();
    sheet.installButton()->click();
    EXPECT_EQ(laters, 1);
    EXPECT_EQ(confirms, 1);
    // Qt's click() does nothing on a disabled button, so the count staying at 1 shows that the
    // open sheet followed the state to idle.
    updates.setState(UpdateCheckState::idle());
    sheet.installButton()->click(); // disabled now
    EXPECT_EQ(confirms, 1);
}

TEST(UpdateConfirmationSheet, EmptyNotesShowTheEmptyStateAndNoScrollView)
{
    FakeUpdateController updates;
    // Notes made only of spaces, tabs and line breaks count as empty. The scroll area is looked up
    // by object name and must not exist at all, rather than merely be hidden.
    for (const char* notes : {"", "  \n\t "}) {
        UpdateConfirmationSheet sheet(offer("2.0.0", std::nullopt, QString::fromLatin1(notes)), updates, [] {}, [] {});
        EXPECT_EQ(sheet.findChild<QScrollArea*>("release-notes"), nullptr);
    }
    UpdateConfirmationSheet sheet(offer("2.0.0", std::nullopt, "## Fixed\n- things"), updates, [] {}, [] {});
    EXPECT_NE(sheet.findChild<QScrollArea*>("release-notes"), nullptr);
}

TEST(ReleaseNotesImageView, FetchesOnlyAbsoluteWebAddresses)
{
    // HTTPS is accepted for a named host, while plain HTTP passes only for the local machine, by
    // name or by IPv4 or IPv6 loopback address, with or without a port.
    for (const char* url : {"https://img.test/a.png", "http://127.0.0.1:8080/a.png", "http://localhost/a.png",
                            "http://[::1]/a.png"})
        EXPECT_TRUE(ReleaseNotesImageView::isFetchable(QUrl(url))) << url;
    // A private network address is not loopback, so plain HTTP to it is refused. The last entry
    // has the right scheme but no host, and relative paths have neither.
    for (const char* url : {"http://img.test/a.png", "http://10.0.0.1/a.png", "file:///etc/passwd", "shots/a.png", "/abs/a.png", "data:image/png;base64,AAAA", "ftp://img.test/a.png",
                            "javascript:alert(1)", "https:///nohost.png"})
        EXPECT_FALSE(ReleaseNotesImageView::isFetchable(QUrl(url))) << url;

    // A refused address shows the placeholder at once, with no request made.
    QNetworkAccessManager network;
    // The phase is read right after construction with no events processed, so the refusal must
    // happen while the views are being built.
    ReleaseNotesImageGroup row({{QUrl("file:///etc/passwd"), "secret"}, {QUrl("shots/a.png"), ""}}, &network);
    for (const ReleaseNotesImageView* view : row.views())
        EXPECT_EQ(view->phase(), ReleaseNotesImageView::Phase::failed);
    // Failed images still take up room: at a width of 600 the two placeholders give the group a
    // height of 120.
    EXPECT_EQ(row.heightForWidth(600), 120);
}
