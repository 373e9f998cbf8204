/*
 * Checks the settings window's view model without any widgets. The open model and its page, the
 * Ask AI page, the requested section and the pending anchor live in the shared services, and the
 * view model derives its titles from them and clears what a change of section makes stale. Changes
 * made once the view model exists reach it without a call to start(); start() picks up a request
 * or an offer that was already there. Update offers run through the fake controller: the view
 * model mirrors its offer, and dismissing, deferring or installing acts on the controller first.
 */
#include "AppViewFixture.h"

#include "AppView/AppViewVM.h"
#include "AppView/SettingsSearch.h"

#include <gtest/gtest.h>

namespace {

// Finds a search entry by label key and section together, so a test can name the setting it opens
// without depending on the order of results. The same label under another section does not match.
const SettingsSearchEntry& entryWithLabel(const char* labelKey, AppSection section)
{
    const auto& entries = SettingsSearch::entries();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const SettingsSearchEntry& e) {
        return e.labelKey == QLatin1String(labelKey) && e.section == section;
    });
    EXPECT_NE(found, entries.end()) << labelKey;
    return *found;
}

// The view model is built from services that the fixture base has already created, and is
// destroyed before them. start() is left to the tests that need it.
class AppViewVMTest : public testing::Test, protected AppViewFixture {
protected:
    AppViewVM vm{*services};
};

}

TEST_F(AppViewVMTest, StartsOnStatusWithNothingPending)
{
    vm.start();
    EXPECT_EQ(vm.selection(), AppSection::status);
    EXPECT_EQ(vm.detailTitle(), std::nullopt);
    EXPECT_EQ(vm.detailSubtitle(), std::nullopt);
    EXPECT_EQ(vm.title(), "Status");
    EXPECT_FALSE(vm.showsResults());
    EXPECT_EQ(vm.presentedUpdate(), std::nullopt);
}

TEST_F(AppViewVMTest, RequestSetBeforeTheFirstShowIsAppliedThenAndCleared)
{
    // A second fixture is needed because the member view model already listens to this one's
    // services and would consume the request at once.
    AppViewFixture early;
    early.services->setModelDetailID(QString("llama-3"));
    early.services->setRequestedSection(AppSection::models);
    AppViewVM window(*early.services);
    window.start();
    EXPECT_EQ(window.selection(), AppSection::models);
    // Applying the request also clears it, so it cannot take effect a second time.
    EXPECT_EQ(early.services->requestedSection(), std::nullopt);
    EXPECT_TRUE(window.screen().modelDetail);
    EXPECT_TRUE(window.ownsScrollView());
    // With a model open but no page, the model's ID is the title and there is no subtitle. Once a
    // page is open, the page becomes the title and the ID moves to the subtitle.
    EXPECT_EQ(window.detailTitle(), "llama-3");
    EXPECT_EQ(window.detailSubtitle(), std::nullopt);
}

TEST_F(AppViewVMTest, RequestsLeaveTheStateOfOtherSections)
{
    services->setModelDetailID(QString("m1"));
    services->setRequestedSection(AppSection::models);
    services->setModelDetailPage(ModelSettingsPage::memory);
    EXPECT_EQ(vm.detailTitle(), "Memory Saving");
    EXPECT_EQ(vm.detailSubtitle(), "m1");

    // The Ask AI page is set while Models is shown, so the next request has state of two other
    // sections to clear.
    services->setAskAIPage(AskAIPage::presets);
    services->setRequestedSection(AppSection::server);
    EXPECT_EQ(vm.selection(), AppSection::server);
    EXPECT_EQ(services->modelDetailID(), std::nullopt);
    EXPECT_EQ(services->modelDetailPage(), std::nullopt);
    EXPECT_EQ(services->askAIPage(), std::nullopt);
    EXPECT_EQ(services->requestedSection(), std::nullopt);

    // Going back to Models starts at the list, because leaving it closed the open model.
    vm.select(AppSection::models);
    EXPECT_FALSE(vm.screen().modelDetail);
}

TEST_F(AppViewVMTest, ChangingTheOpenModelResetsItsPage)
{
    services->setModelDetailID(QString("m1"));
    vm.select(AppSection::models);
    services->setModelDetailPage(ModelSettingsPage::advanced);
    // A page belongs to the model it was opened for. Going from m1 to m2 drops the advanced page,
    // so m2 opens at its own start; closing the model drops the page too.
    services->setModelDetailID(QString("m2"));
    EXPECT_EQ(services->modelDetailPage(), std::nullopt);
    EXPECT_EQ(vm.detailTitle(), "m2");
    services->setModelDetailPage(ModelSettingsPage::profiles);
    services->setModelDetailID(std::nullopt);
    EXPECT_EQ(services->modelDetailPage(), std::nullopt);
    EXPECT_FALSE(vm.screen().modelDetail);
}

TEST_F(AppViewVMTest, SidebarChoiceKeepsTheChosenSectionsOwnState)
{
    services->setModelDetailID(QString("m1"));
    // State of both sections is set, then one is chosen: its own state survives and the other's
    // goes. The second half repeats this the other way round.
    services->setAskAIPage(AskAIPage::voiceAdvanced);
    vm.select(AppSection::models);
    EXPECT_EQ(services->modelDetailID(), "m1");
    EXPECT_EQ(services->askAIPage(), std::nullopt);

    services->setAskAIPage(AskAIPage::voiceAdvanced);
    vm.select(AppSection::askAI);
    EXPECT_EQ(services->askAIPage(), AskAIPage::voiceAdvanced);
    EXPECT_EQ(services->modelDetailID(), std::nullopt);
    EXPECT_EQ(vm.detailTitle(), "Advanced Settings");
    EXPECT_EQ(vm.detailSubtitle(), "Ask via Voice");

    // An empty choice is ignored, so a list that loses its selection does not leave the window
    // without a section.
    vm.select(std::nullopt);
    EXPECT_EQ(vm.selection(), AppSection::askAI);
}

TEST_F(AppViewVMTest, SearchShowsResultsForNonBlankQueriesAndTypingClearsTheHighlight)
{
    vm.setQuery(" \n ");
    EXPECT_FALSE(vm.showsResults());
    vm.setQuery("port");
    ASSERT_TRUE(vm.showsResults());
    ASSERT_FALSE(vm.results().isEmpty());
    vm.setHighlightedSettingID(vm.results().last().id());
    // One added blank is enough to clear the highlight, even though the words searched for are the
    // same.
    vm.setQuery("port ");
    EXPECT_EQ(vm.highlightedSettingID(), std::nullopt);
}

TEST_F(AppViewVMTest, ReturnOpensTheHighlightedResultElseTheFirst)
{
    // With no results there is nothing to open, so the call leaves the selection alone.
    vm.setQuery("xyzzy-nothing");
    vm.openHighlightedSetting();
    EXPECT_EQ(vm.selection(), AppSection::status);

    vm.setQuery("send enter");
    vm.openHighlightedSetting();
    EXPECT_EQ(vm.selection(), AppSection::askAI);
    EXPECT_EQ(services->askAIPage(), AskAIPage::textAdvanced);
    // Opening the first result by default also highlights it, and the query stays, so the list
    // remains in view.
    EXPECT_EQ(vm.highlightedSettingID(), vm.results().first().id());
    EXPECT_EQ(vm.detailTitle(), "Advanced Settings");
    EXPECT_EQ(vm.detailSubtitle(), "Ask via Text");
    EXPECT_EQ(vm.query(), "send enter");

    vm.setQuery("tool calling");
    ASSERT_GE(vm.results().size(), 3);
    // The new query cleared the old highlight. Choosing the third result by ID shows that the
    // highlighted one wins over the first.
    vm.setHighlightedSettingID(vm.results()[2].id());
    vm.openHighlightedSetting();
    EXPECT_EQ(services->askAIPage(), vm.results()[2].askAIPage);

    // An ID that matches no result counts as no highlight: the first result opens and takes the
    // highlight over.
    vm.setHighlightedSettingID(QString("not-a-result"));
    vm.openHighlightedSetting();
    EXPECT_EQ(vm.highlightedSettingID(), vm.results().first().id());
}

TEST_F(AppViewVMTest, OpeningAResultSetsTheAskAIPageAndClearsAPendingAnchor)
{
    services->setAskAIPage(AskAIPage::presets);
    // This entry names no page, so opening it must also leave the presets page that was open
    // before.
    vm.openSetting(entryWithLabel("askai.row.enabled", AppSection::askAI));
    EXPECT_EQ(vm.selection(), AppSection::askAI);
    EXPECT_EQ(services->askAIPage(), std::nullopt);

    services->setAskAIPage(AskAIPage::presets);
    // An anchor left pending would be served as soon as Server shows and scroll to the usage
    // history, although the user chose the port.
    services->setRequestedServerAnchor(ServerAnchor::usageHistory);
    vm.openSetting(entryWithLabel("server.row.port", AppSection::server));
    EXPECT_EQ(vm.selection(), AppSection::server);
    EXPECT_EQ(services->askAIPage(), std::nullopt);
    EXPECT_EQ(services->requestedServerAnchor(), std::nullopt);
    EXPECT_EQ(services->requestedSection(), std::nullopt);
}

TEST_F(AppViewVMTest, MirrorsTheOfferIncludingOnePendingAtTheFirstShow)
{
    AppViewFixture early;
    // The offer is set before the view model exists, so no change signal can reach it and start()
    // has to read the current value.
    early.updates->setConfirmationUpdate(offer("2.0.0"));
    AppViewVM window(*early.services);
    window.start();
    ASSERT_TRUE(window.presentedUpdate());
    EXPECT_EQ(window.presentedUpdate()->version, "2.0.0");

    early.updates->setConfirmationUpdate(offer("2.1.0"));
    EXPECT_EQ(window.presentedUpdate()->version, "2.1.0");
    // Dismissing clears the controller's offer, and the mirrored one goes with it.
    window.sheetDismissed();
    EXPECT_EQ(early.updates->confirmationUpdate(), std::nullopt);
    EXPECT_EQ(window.presentedUpdate(), std::nullopt);
}

TEST_F(AppViewVMTest, LaterDefersThisVersionAndPersists)
{
    updates->setConfirmationUpdate(offer("2.0.0"));
    vm.later();
    EXPECT_EQ(updates->deferredPromptVersion(), "2.0.0");
    // The fake records what would be stored, so this checks that the deferral is saved as well as
    // held in memory.
    EXPECT_EQ(updates->persistedDeferredVersion, "2.0.0");
    EXPECT_EQ(updates->confirmationUpdate(), std::nullopt);
    EXPECT_EQ(vm.presentedUpdate(), std::nullopt);
}

TEST_F(AppViewVMTest, InstallClosesTheOfferUnlessTheControllerReportsAnError)
{
    struct Case {
        const char* name;
        UpdateCheckState state;
        bool staysOpen;
    };
    const Case cases[] = {
        {"ready", UpdateCheckState::ready(offer("2.0.0")), false},
        {"availableWithImage", UpdateCheckState::available(offer("2.0.0")), false},
        {"availableWithoutImage", UpdateCheckState::available(offer("2.0.0", false)), true},
    };
    for (const Case& c : cases) {
        // Fresh services for each case, so the install requests of one do not add to the list
        // checked in the next.
        AppViewFixture f;
        AppViewVM window(*f.services);
        f.updates->setState(c.state);
        // A leftover error must not be taken for a failure of this install: in the two cases that
        // close the offer it is gone afterwards.
        f.updates->setLastError(QString("an old error"));
        f.updates->setConfirmationUpdate(c.state.update);
        window.confirm();
        // The request reaches the controller even without an image; it is the controller's error
        // that keeps the offer open.
        EXPECT_EQ(f.updates->installRequests, QStringList{"2.0.0"}) << c.name;
        EXPECT_EQ(window.presentedUpdate().has_value(), c.staysOpen) << c.name;
        EXPECT_EQ(f.updates->confirmationUpdate().has_value(), c.staysOpen) << c.name;
        EXPECT_EQ(f.updates->lastError().has_value(), c.staysOpen) << c.name;
    }
}
