// The web-search form of the Integrations model against the development
// server: each field normalised, checked and sent alone, the rollbacks of
// failed saves, the engine list and the trial search.
#include "IntegrationsLoaded.h"

using WSF = IntegrationsScreenVM::WebSearchField;
using Form = IntegrationsScreenVM::WebSearchForm;
using IntegrationsTesting::kSettings;
using IntegrationsTesting::Loaded;

namespace {

const QString kTest = QStringLiteral("/admin/api/web-search/test");
const QString resultsInvalid = QStringLiteral("Enter a whole number between 1 and 10.");
// The text names no upper bound, yet there is one: the limit must fit a signed 64-bit integer.
// 9223372036854775807 is sent, while one more, 9223372036854775808, is refused with this message
// just as 0 and -5 are.
const QString limitInvalid = QStringLiteral("Enter a whole number greater than zero.");

}

TEST(IntegrationsWebSearchVM, EachCommittedFieldIsNormalisedCheckedAndSentAlone)
{
    // Field and member name the same form entry twice, once for the save and once for its text, so
    // a row must pair them. The rows share one server and their order counts: the first three need
    // its starting count of 3 and empty address. A row saving 5 placed before them would turn "3"
    // into a real change and send it.
    const struct {
        WSF field;
        QString Form::*member;
        QString typed;
        std::optional<QJsonObject> body; // none: nothing is sent
        std::optional<QString> error;
        QString shownAfter;
    } cases[] = {
        // The server holds its defaults: these commits change nothing.
        {WSF::maxResults, &Form::maxResultsText, "3", {}, {}, "3"},
        {WSF::maxResults, &Form::maxResultsText, "+3", {}, {}, "+3"},
        {WSF::searxngUrl, &Form::searxngUrl, "  ", {}, {}, "  "},
        {WSF::maxResults, &Form::maxResultsText, " 05", QJsonObject {{"web_search_max_results", 5}}, {}, "5"},
        {WSF::maxResults, &Form::maxResultsText, "+7", QJsonObject {{"web_search_max_results", 7}}, {}, "7"},
        {WSF::maxResults, &Form::maxResultsText, "10", QJsonObject {{"web_search_max_results", 10}}, {}, "10"},
        {WSF::maxResults, &Form::maxResultsText, "0", {}, resultsInvalid, "0"},
        {WSF::maxResults, &Form::maxResultsText, "11", {}, resultsInvalid, "11"},
        {WSF::maxResults, &Form::maxResultsText, "abc", {}, resultsInvalid, "abc"},
        {WSF::maxResults, &Form::maxResultsText, "", {}, resultsInvalid, ""},
        {WSF::contentMaxChars, &Form::contentMaxCharsText, "1", QJsonObject {{"web_search_content_max_chars", 1}}, {}, "1"},
        {WSF::contentMaxChars, &Form::contentMaxCharsText, "9223372036854775807",
         QJsonObject {{"web_search_content_max_chars", qint64(9223372036854775807)}}, {}, "9223372036854775807"},
        {WSF::contentMaxChars, &Form::contentMaxCharsText, "9223372036854775808", {}, limitInvalid, "9223372036854775808"},
        {WSF::contentMaxChars, &Form::contentMaxCharsText, "0", {}, limitInvalid, "0"},
        {WSF::contentMaxChars, &Form::contentMaxCharsText, "-5", {}, limitInvalid, "-5"},
        {WSF::braveApiKey, &Form::braveApiKey, " \tbsk-123 ", QJsonObject {{"web_search_brave_api_key", "bsk-123"}}, {}, "bsk-123"},
        {WSF::searxngUrl, &Form::searxngUrl, " http://127.0.0.1:8888 ",
         QJsonObject {{"web_search_searxng_url", "http://127.0.0.1:8888"}}, {}, "http://127.0.0.1:8888"},
    };
    Loaded l;
    for (const auto& c : cases) {
        l.server.clearRequests();
        IntegrationsScreenVM vm;
        runTask(vm.load(l.client));
        // Loading makes requests of its own; they are dropped so that the posts read below come
        // from the commit alone.
        l.server.clearRequests();
        vm.editWebSearch(c.member, c.typed);
        runTask(vm.saveWebSearch(c.field, l.client));
        const QString label = c.typed;
        if (c.body)
            EXPECT_EQ(l.posts(), QList<QJsonObject> {*c.body}) << label.toStdString();
        else
            EXPECT_TRUE(l.posts().isEmpty()) << label.toStdString();
        EXPECT_EQ(vm.lastError(), c.error) << label.toStdString();
        // Text that was refused or changed nothing stays as typed, "+3" for one, while a saved
        // value is written back in its normal form, so " 05" becomes "5".
        EXPECT_EQ(vm.values().webSearch.*c.member, c.shownAfter) << label.toStdString();
        if (c.body) {
            // Saved: committing again sends nothing.
            l.server.clearRequests();
            // The text now equals the value just saved, so the comparison that decides whether to
            // send must use that value and not the one first loaded.
            runTask(vm.saveWebSearch(c.field, l.client));
            EXPECT_TRUE(l.posts().isEmpty()) << label.toStdString();
        }
    }
}

TEST(IntegrationsWebSearchVM, AFailedSaveReturnsChoicesAndKeepsTypedText)
{
    Loaded l;
    l.failUpdates();
    // Choosing edits and saves in one call and returns while the save is still running, so the
    // next two checks see the new value before the answer comes.
    l.vm.chooseWebSearch(WSF::provider, &Form::provider, QStringLiteral("brave"), l.client);
    EXPECT_EQ(l.vm.values().webSearch.provider, "brave") << "the picker follows at once";
    EXPECT_TRUE(l.vm.savingWebSearchFields().contains(WSF::provider));
    ASSERT_TRUE(waitUntil([&] { return l.vm.savingWebSearchFields().isEmpty(); }));
    EXPECT_EQ(l.vm.values().webSearch.provider, "ddgs");
    ASSERT_TRUE(l.vm.lastError());

    l.vm.editWebSearch(&Form::braveApiKey, QStringLiteral(" typed "));
    runTask(l.vm.saveWebSearch(WSF::braveApiKey, l.client));
    // Typed text survives with its outer spaces: the trimmed form is written back only when a save
    // succeeds, and a rollback here would cost the user their typing.
    EXPECT_EQ(l.vm.values().webSearch.braveApiKey, " typed ");
    l.vm.chooseWebSearch(WSF::contentTruncate, &Form::contentTruncate, false, l.client);
    ASSERT_TRUE(waitUntil([&] { return l.vm.savingWebSearchFields().isEmpty(); }));
    EXPECT_TRUE(l.vm.values().webSearch.contentTruncate);
    EXPECT_EQ(l.posts().size(), 3);

    // A save of a field already on its way is dropped.
    l.server.setFaults({{"POST " + kSettings, QJsonObject {{"delay", 0.3}}}});
    l.server.clearRequests();
    l.vm.editWebSearch(&Form::braveApiKey, QStringLiteral("k1"));
    // Started but not waited for: the answer held back for 0.3 seconds keeps this save under way
    // while the text changes to k2.
    l.vm.saveWebSearch(WSF::braveApiKey, l.client);
    l.vm.editWebSearch(&Form::braveApiKey, QStringLiteral("k2"));
    // The field is still among those being saved, so this call ends without a post, and k2 is not
    // queued for later either.
    runTask(l.vm.saveWebSearch(WSF::braveApiKey, l.client));
    ASSERT_TRUE(waitUntil([&] { return l.vm.savingWebSearchFields().isEmpty(); }));
    EXPECT_EQ(l.posts(), (QList<QJsonObject> {QJsonObject {{"web_search_brave_api_key", "k1"}}}));
    EXPECT_EQ(l.vm.values().webSearch.braveApiKey, "k1") << "the saved value is written back";
    EXPECT_FALSE(l.vm.lastError()) << "a success clears the last failure";
}

TEST(IntegrationsWebSearchVM, AValueTheServerRefusesIsRolledBackWithItsReason)
{
    Loaded l;
    l.vm.chooseWebSearch(WSF::contentMode, &Form::contentMode, QStringLiteral("everything"), l.client);
    ASSERT_TRUE(waitUntil([&] { return l.vm.savingWebSearchFields().isEmpty(); }));
    EXPECT_EQ(l.vm.values().webSearch.contentMode, "snippet");
    EXPECT_TRUE(l.vm.lastError().value_or(QString()).contains("web_search_content_mode"))
        << l.vm.lastError().value_or(QString()).toStdString();
    // The stored settings have no such key, so the "snippet" shown above is a default and not an
    // earlier saved choice.
    EXPECT_FALSE(l.stored("integrations").contains("web_search_content_mode"));
}

// A change rewrites the whole list: names are split at commas and trimmed, blanks dropped, the
// named engine taken out wherever it stands and, if selected, put at the end. So selecting brave
// in "brave,yahoo" gives "yahoo,brave", and clearing it in "brave,,yahoo,brave" leaves "yahoo".
TEST(IntegrationsWebSearchVM, TheEngineListKeepsOrderAndRewritesWithoutSpaces)
{
    const struct {
        QString list;
        QString name;
        bool selected;
        QString after;
    } cases[] = {
        {"", "mojeek", true, "mojeek"},
        {"brave, yahoo", "mojeek", true, "brave,yahoo,mojeek"},
        {"brave,yahoo", "brave", true, "yahoo,brave"},
        {"brave,,yahoo,brave", "brave", false, "yahoo"},
        {" Brave ,yahoo", "brave", false, "Brave,yahoo"},
        {"yahoo", "yahoo", false, ""},
    };
    for (const auto& c : cases) {
        IntegrationsScreenVM vm;
        vm.editWebSearch(&Form::ddgsBackends, c.list);
        vm.setDdgsBackend(c.name, c.selected);
        EXPECT_EQ(vm.values().webSearch.ddgsBackends, c.after) << c.list.toStdString();
        // Names compare with case, so "Brave" stays in the list when brave is cleared and does not
        // count as brave here.
        EXPECT_EQ(vm.ddgsBackendChecked(c.name), c.selected) << c.list.toStdString();
    }
    EXPECT_EQ(IntegrationsScreenVM::ddgsBackends(),
              (QStringList {"brave", "duckduckgo", "grokipedia", "mojeek", "wikipedia", "yahoo", "yandex"}));
}

TEST(IntegrationsWebSearchVM, TheTrialSearchTestsTheFormAsItStands)
{
    // A row may reach the server and still fail: sent tells whether a request left, ok what the
    // model reports. The count out of range is stopped locally, but the missing SearXNG address is
    // left for the server to refuse.
    const struct {
        QString provider;
        QString searxngUrl;
        QString maxResults;
        bool sent;
        bool ok;
        QString message;
    } cases[] = {
        {"ddgs", "", " 4", true, true, "Search OK: 4 results"},
        {"searxng", " http://127.0.0.1:8888/no-results ", "3", true, true, "Search OK: 0 results"},
        {"searxng", "http://127.0.0.1:8888/no-detail", "3", true, false, "Search test failed"},
        {"searxng", "", "3", true, false, "SearXNG needs a server address"},
        {"ddgs", "", "12", false, false, resultsInvalid},
    };
    // One model serves all rows, so each row sets all three fields again; a field left out would
    // keep the value of the row before.
    Loaded l;
    for (const auto& c : cases) {
        l.server.clearRequests();
        l.vm.editWebSearch(&Form::provider, c.provider);
        l.vm.editWebSearch(&Form::searxngUrl, c.searxngUrl);
        l.vm.editWebSearch(&Form::maxResultsText, c.maxResults);
        runTask(l.vm.testWebSearch(l.client));
        const auto sent = l.server.requestsTo("POST", kTest);
        ASSERT_EQ(sent.size(), c.sent ? 1 : 0) << c.message.toStdString();
        EXPECT_EQ(l.vm.webSearchTestOK(), std::optional<bool>(c.ok)) << c.message.toStdString();
        EXPECT_EQ(l.vm.webSearchTestMessage(), std::optional<QString>(c.message));
        EXPECT_FALSE(l.vm.webSearchTesting());
        if (c.sent) {
            const QJsonObject body = QJsonDocument::fromJson(sent.first().value("body").toString().toUtf8()).object();
            EXPECT_EQ(body.value("searxng_url").toString(), c.searxngUrl.trimmed());
            // The count must travel as a JSON number: toInteger gives 0 for a string, so a 4 sent
            // as text would fail here.
            EXPECT_EQ(body.value("max_results").toInteger(), c.maxResults.trimmed().toLongLong());
        }
    }
    EXPECT_TRUE(l.posts().isEmpty()) << "a trial search saves nothing";
    EXPECT_FALSE(l.vm.lastError());

    l.vm.editWebSearch(&Form::maxResultsText, QStringLiteral("5"));
    EXPECT_FALSE(l.vm.webSearchTestMessage()) << "an edit clears the last result";
    // A failing status with a detail in its body: the wording around the detail is left open, but
    // the detail itself must reach the trial's own message.
    l.server.setFaults({{"POST " + kTest, QJsonObject {{"status", 500}, {"body", QJsonObject {{"detail", "Search backend down"}}}}}});
    runTask(l.vm.testWebSearch(l.client));
    EXPECT_EQ(l.vm.webSearchTestOK(), std::optional<bool>(false));
    EXPECT_TRUE(l.vm.webSearchTestMessage().value_or(QString()).contains("Search backend down"));
    EXPECT_FALSE(l.vm.lastError());
}
