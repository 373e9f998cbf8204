/*
 * Checks how the menu's update entry follows the state of an update controller. FixedUpdates holds
 * a state set by the test and signals the change, MenubarController builds its menu from it, and
 * the entry is read back by its id. Triggering the entry leads back to FixedUpdates, which counts
 * the request.
 */
#include "Menubar/MenubarController.h"
#include "Updater/UpdateControlling.h"

#include "MenubarTestDoubles.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// An update controller that only holds a state and counts confirmation requests.
class FixedUpdates : public UpdateControlling {
public:
    UpdateCheckState current;
    int confirmations = 0;

    void set(const UpdateCheckState& state)
    {
        // Stored before the signal, so that a listener calling state() gets the new value.
        current = state;
        emit stateChanged();
    }
    UpdateCheckState state() const override { return current; }
    std::optional<QString> lastError() const override { return {}; }
    void setLastError(const std::optional<QString>&) override {}
    std::optional<AvailableUpdate> confirmationUpdate() const override { return {}; }
    void setConfirmationUpdate(const std::optional<AvailableUpdate>&) override {}
    std::optional<QString> deferredPromptVersion() const override { return {}; }
    void setDeferredPromptVersion(const std::optional<QString>&) override {}
    QString channel() const override { return {}; }
    void setChannel(const QString&) override {}
    bool autoCheck() const override { return false; }
    void setAutoCheck(bool) override {}
    bool backgroundDownload() const override { return false; }
    void setBackgroundDownload(bool) override {}
    bool autoNotify() const override { return false; }
    void setAutoNotify(bool) override {}
    void persist() override {}
    void checkForUpdates() override {}
    // The only request that is counted; the other actions do nothing, so a test cannot start a
    // download or an install.
    void requestUpdateConfirmation() override { ++confirmations; }
    void installAndRestart(const std::optional<QString>&) override {}
};

TEST(UpdateEntry, FollowsTheCheckState)
{
    TempHome home;
    RecordingDesktop desktop;
    AnsweringAlerts alerts;
    MenubarController controller(nullptr, AppConfig(), std::nullopt, nullptr, nullptr, {}, &desktop, &alerts);
    // Builds the menu anew on each call, so no old copy is checked. The entry must exist even when
    // hidden, since the result is dereferenced.
    const auto entry = [&] { return *findEntry(controller.menu(), QStringLiteral("update")); };
    EXPECT_FALSE(entry().visible);  // no update controller

    FixedUpdates updates;
    controller.setUpdateController(&updates);
    // The last field decides whether the entry can be clicked: without an image the version is
    // still named, but the row is disabled.
    AvailableUpdate withImage{QStringLiteral("2.1.0"), {}, {}, {}, QUrl(QStringLiteral("https://example.org/v.tar.zst"))};
    AvailableUpdate withoutImage{QStringLiteral("2.2.0"), {}, {}, {}, std::nullopt};
    const struct {
        UpdateCheckState state;
        bool visible, enabled;
        const char* text;
    } table[] = {
        {UpdateCheckState::idle(), false, false, nullptr},
        {UpdateCheckState::checking(), false, false, nullptr},
        {UpdateCheckState::downloading(42), true, false, "Downloading update… 42%"},
        {UpdateCheckState::available(withImage), true, true, "Install Vorn 2.1.0…"},
        {UpdateCheckState::ready(withImage), true, true, "Install Vorn 2.1.0…"},
        {UpdateCheckState::available(withoutImage), true, false, "Install Vorn 2.2.0…"},
    };
    for (const auto& row : table) {
        updates.set(row.state);
        EXPECT_EQ(entry().visible, row.visible) << int(row.state.kind);
        EXPECT_EQ(entry().enabled, row.enabled) << int(row.state.kind);
        // Hidden rows have no expected text.
        if (row.text) {
            EXPECT_EQ(entry().text.toStdString(), row.text);
        }
    }
    // The state is still the last one of the table, with the entry disabled: trigger() goes by the
    // id and asks for the confirmation all the same. A count of 1 also shows that the state
    // changes before it asked for none.
    controller.trigger(QStringLiteral("update"));
    EXPECT_EQ(updates.confirmations, 1);
}

} // namespace
