// Which field a refused request belongs to, and how long a form names it.
#include "AppView/ViewModels/Common/RefusedField.h"

#include <gtest/gtest.h>

// Checks the two halves of tying a refusal to a form field: a lookup that takes the keys a request
// sent and the error text and gives one key or an empty string, and a holder that keeps that key
// until its field is edited. The lookup runs over a table of cases, while the holder goes through
// one sequence in which each expectation depends on the calls before it.
TEST(RefusedField, ARefusedRequestBelongsToItsOnlyKeyElseToTheSentKeyTheReasonNamesFirst)
{
    const QStringList limits{QStringLiteral("brumo_max_memory_gb"), QStringLiteral("brumo_ssd_cache_gb")};
    const struct {
        const char* name;
        QStringList sent;
        const char* description;
        const char* field;
    } cases[] = {
        {"one key, whatever the reason", {QStringLiteral("port")}, "HTTP 500: {\"detail\": \"Internal error\"}", "port"},
        {"the key the reason names", limits, "HTTP 400: {\"detail\": \"brumo_ssd_cache_gb must be at least 0\"}",
         "brumo_ssd_cache_gb"},
        {"the first of two named", limits,
         "HTTP 400: {\"detail\": \"brumo_max_memory_gb is too large for brumo_ssd_cache_gb\"}", "brumo_max_memory_gb"},
        {"a key named in a problem's location", limits,
         "HTTP 422: {\"detail\": [{\"loc\": [\"body\", \"brumo_ssd_cache_gb\"], \"msg\": \"not a number\"}]}",
         "brumo_ssd_cache_gb"},
        {"only whole names count", limits, "HTTP 400: {\"detail\": \"brumo_max_memory_gb_hint is unknown\"}", ""},
        {"none named", limits, "Connection refused", ""},
        {"nothing sent", {}, "HTTP 400: {\"detail\": \"port\"}", ""},
    };
    for (const auto& c : cases) {
        // A failed comparison shows just two field names, so the trace adds which table row it
        // came from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefusedField::inRequest(c.sent, QString::fromUtf8(c.description)), QString::fromLatin1(c.field));
    }
}

TEST(RefusedField, AnEditOfTheNamedFieldTakesTheNameAway)
{
    RefusedField refused;
    EXPECT_TRUE(refused.set(QStringLiteral("port")));
    // set and edited both return whether the held name changed, so naming port a second time gives
    // false.
    EXPECT_FALSE(refused.set(QStringLiteral("port")));
    EXPECT_FALSE(refused.edited(QStringLiteral("host")));
    EXPECT_FALSE(refused.edited(QString()));
    EXPECT_TRUE(refused.names(QStringLiteral("port")));
    EXPECT_TRUE(refused.edited(QStringLiteral("port")));
    EXPECT_EQ(refused.key(), QString());
    // key() is empty by now, so a plain comparison would match an input that has no key; an empty
    // name must not count as named.
    EXPECT_FALSE(refused.names(QString()));
}
