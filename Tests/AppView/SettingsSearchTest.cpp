/*
 * Checks the settings search at two levels: the fixed index of entries, with their identifiers,
 * paths and texts, and the queries run against it. Results are compared by entry identifier, so a
 * renamed key shows up here as a lost result. The query table covers how a text is cut into tokens
 * and matched, and the tests after it cover blank queries, result order and the sections that the
 * entries belong to.
 */
#include "AppView/SettingsSearch.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the entries, so comparing two of these lists compares the ranking too.
QStringList ids(const QList<SettingsSearchEntry>& entries)
{
    QStringList result;
    for (const SettingsSearchEntry& entry : entries)
        result << entry.id();
    return result;
}

// An identifier is the keys of the path followed by the key of the label, joined with colons. This
// one has two path keys, which give the breadcrumb "Server › Network", and then the label's key.
const QString portID = QStringLiteral("sidebar.server:server.section.network:server.row.port");
const QString prefillGuardID =
    QStringLiteral("sidebar.performance:performance.section.memory:performance.memory.prefill_guard");

}

TEST(SettingsSearchIndex, HoldsEveryEntryOnceWithItsSectionFirstInThePath)
{
    const auto& entries = SettingsSearch::entries();
    // An exact count, so adding or removing an entry means changing this number as well.
    EXPECT_EQ(entries.size(), 127);
    QSet<QString> seen;
    for (const SettingsSearchEntry& entry : entries) {
        // Identifiers must be unique, because the query tests tell entries apart by nothing else.
        EXPECT_FALSE(seen.contains(entry.id())) << entry.id().toStdString();
        seen.insert(entry.id());
        // Stops the test here when the path is empty, as first() on an empty list is not allowed.
        ASSERT_FALSE(entry.pathKeys.isEmpty());
        EXPECT_EQ(entry.pathKeys.first(), AppSections::titleKey(entry.section));
        EXPECT_LE(entry.pathKeys.size(), 3);
        if (entry.askAIPage) {
            EXPECT_EQ(entry.section, AppSection::askAI);
        }
        // Every key has its own English words: none falls back to the key.
        QStringList keys = entry.pathKeys;
        keys << entry.labelKey;
        for (const QString& key : keys)
            EXPECT_NE(SettingsSearch::englishText(key), key) << key.toStdString();
    }
}

TEST(SettingsSearchIndex, PortEntryHasItsIdentifierAndBreadcrumb)
{
    const auto& entries = SettingsSearch::entries();
    const auto port = std::find_if(entries.begin(), entries.end(),
                                   [](const SettingsSearchEntry& e) { return e.labelKey == "server.row.port"; });
    // The lines below dereference the iterator, so the test must end here when no entry has the
    // key.
    ASSERT_NE(port, entries.end());
    EXPECT_EQ(port->id(), portID);
    EXPECT_EQ(port->breadcrumb(), QString::fromUtf8("Server \u203A Network"));
    EXPECT_EQ(port->label(), "Port");
}

struct QueryCase {
    const char* name;
    const char* query;
    const char* sameAs; // another query that must give the same list, or null
    QStringList mustContain;
    QStringList mustNotContain;
};

class SettingsSearchQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(SettingsSearchQuery, FindsWhatTheQueryAsksFor)
{
    // The identifiers listed in a row are a minimum, not the full result: further matches are
    // allowed unless the row rules them out by name.
    const QueryCase& c = GetParam();
    const QStringList found = ids(SettingsSearch::results(QString::fromUtf8(c.query)));
    for (const QString& id : c.mustContain)
        EXPECT_TRUE(found.contains(id)) << id.toStdString();
    for (const QString& id : c.mustNotContain)
        EXPECT_FALSE(found.contains(id)) << id.toStdString();
    if (c.sameAs) {
        // Two queries that both find nothing would also be equal, so the list must hold something
        // before the comparison means anything.
        EXPECT_FALSE(found.isEmpty());
        EXPECT_EQ(found, ids(SettingsSearch::results(QString::fromUtf8(c.sameAs))));
    }
}

// Tokens match inside words, so "liv" reaches both the live activity row and the keepalive row.
// All tokens have to match: "port tcp" finds the port row but not the listen address. Punctuation
// is part of a token, so "Port:" misses the row that "port" would find. Rows with two empty lists
// rest entirely on the query they are compared with.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsSearchQuery,
    testing::Values(
        QueryCase{"aliasFindsGuard", "oom", nullptr, {prefillGuardID}, {}},
        QueryCase{"caseDoesNotMatter", "OOM", "oom", {prefillGuardID}, {}},
        QueryCase{"wordOrderDoesNotMatter", "limit ram", "ram limit", {}, {}},
        QueryCase{"diacriticsDoNotMatter", "caché", "cache", {}, {}},
        QueryCase{"tokensMatchInsideWords", "liv", nullptr,
                  {"sidebar.appearance:appearance.section.menubar_items:appearance.row.live_activity",
                   "sidebar.server:server.section.advanced:server.advanced.sse_keepalive"}, {}},
        QueryCase{"allTokensMustMatch", "port tcp", nullptr, {portID},
                  {"sidebar.server:server.section.network:server.row.listen_address"}},
        QueryCase{"punctuationStaysInTheToken", "Port:", nullptr, {}, {portID}},
        QueryCase{"breadcrumbWordsCount", "startup", nullptr,
                  {"sidebar.server:server.section.startup:server.row.auto_start_on_launch"}, {}},
        QueryCase{"subPageEntriesFound", "send enter", nullptr,
                  {"sidebar.askAI:askai.section.text:askai.section.advanced:askai.row.send_on_enter"}, {}},
        // The tray rows were once named for a menu bar and a dock; both words still find them.
        QueryCase{"oldMenuBarWordsFindTheTrayRows", "menu bar", "tray",
                  {"sidebar.appearance:appearance.section.general:appearance.row.refresh_interval",
                   "sidebar.appearance:appearance.section.model_library:appearance.row.visible_models",
                   "sidebar.appearance:appearance.section.menubar_items:appearance.row.memory_item"}, {}},
        QueryCase{"oldDockWordFindsTheTaskbarRow", "dock", "taskbar",
                  {"sidebar.appearance:appearance.section.general:appearance.row.show_dock_icon"}, {}}),
    [](const testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST(SettingsSearch, BlankQueriesFindNothing)
{
    // The last query is an em space, so the blank test has to know Unicode spaces and not just the
    // ASCII ones.
    for (const char* query : {"", " ", "  \n\t ", "\u2003"})
        EXPECT_TRUE(SettingsSearch::results(QString::fromUtf8(query)).isEmpty()) << query;
}

TEST(SettingsSearch, ResultsKeepIndexOrder)
{
    const QList<SettingsSearchEntry> found = SettingsSearch::results("model");
    // Asks for more than three results, since the order of one or two would prove little.
    ASSERT_GT(found.size(), 3);
    const auto& entries = SettingsSearch::entries();
    // Starting at -1 lets an entry at index 0 pass. It also catches a result that is not in the
    // index: indexOf() then gives -1, which is never greater than the last position. A repeated
    // entry fails in the same way.
    qsizetype last = -1;
    for (const SettingsSearchEntry& entry : found) {
        const qsizetype at = entries.indexOf(entry);
        EXPECT_GT(at, last);
        last = at;
    }
}

TEST(AppSection, IdentifiersRoundTripAndTitlesFollowTheirKeys)
{
    // The count and the two ends pin the list of sections, so a new section has to be added here
    // on purpose.
    ASSERT_EQ(AppSections::all().size(), 16);
    EXPECT_EQ(AppSections::all().first(), AppSection::server);
    EXPECT_EQ(AppSections::all().last(), AppSection::about);
    for (AppSection section : AppSections::all()) {
        EXPECT_EQ(AppSections::fromId(AppSections::id(section)), section);
        // The title key is derived from the identifier: "server" gives "sidebar.server". Renaming
        // an identifier therefore also changes the key its title is looked up by.
        EXPECT_EQ(AppSections::titleKey(section), "sidebar." + AppSections::id(section));
        EXPECT_EQ(AppSections::title(section), SettingsSearch::englishText(AppSections::titleKey(section)));
        EXPECT_FALSE(AppSections::symbol(section).isEmpty());
    }
    // Identifiers are case-sensitive, and an unknown one gives no section instead of a default.
    EXPECT_EQ(AppSections::fromId("Server"), std::nullopt);
    EXPECT_EQ(AppSections::title(AppSection::about), "About Vorn");
}

TEST(SettingsSearch, EveryEntryIsFoundByItsOwnLabelAndBreadcrumb)
{
    for (const SettingsSearchEntry& entry : SettingsSearch::entries()) {
        // The breadcrumb's arrows are replaced by blanks, because an arrow standing alone would
        // count as one more token that has to match.
        const QString query = entry.label() + ' ' + entry.breadcrumb().replace(QString::fromUtf8(" \u203A "), " ");
        EXPECT_TRUE(ids(SettingsSearch::results(query)).contains(entry.id())) << query.toStdString();
    }
}
