/*
 * Tests the pure data side of the tray statistics: decoding JSON replies into MenubarStats, then
 * condensing the active models into a headline and a detail line. Decoding must treat absent
 * fields as unset but reject values of the wrong type with a DecodingError. The summary tests feed
 * their JSON through the same decode call, so a broken decoder makes them fail too. Two tables
 * drive the parameterized tests, with each row's name becoming part of the test name. Durations,
 * which appear inside the summaries, are checked on their own at the end.
 */
#include "Menubar/MenubarStats.h"

#include "Net/DecodingError.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using Stats = MenubarStats;

struct DecodeCase {
    const char* name;
    const char* json;
    bool ok;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class StatsDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(StatsDecoding, AcceptsOnlyWellTypedReplies)
{
    const DecodeCase& c = GetParam();
    if (c.ok)
        EXPECT_NO_THROW(Stats::decode(c.json)) << c.json;
    else
        EXPECT_THROW(Stats::decode(c.json), DecodingError) << c.json;
}

// Names must be unique and made of letters, digits or underscores, as GoogleTest builds test names
// from them. A whole number written as 12.0 fits an integer field and 12.5 does not; 1e20 exceeds
// the 64-bit limit of about 9.2e18. Null is accepted at the top level, but "models" is required
// once "active_models" is an object, as is each model's "id". The camelCase row passes because its
// key is ignored: had it been read, the string would have failed.
INSTANTIATE_TEST_SUITE_P(Replies, StatsDecoding, testing::Values(
    DecodeCase{"empty", "{}", true},
    DecodeCase{"nulls", R"({"total_prompt_tokens":null,"active_models":null})", true},
    DecodeCase{"unknownKeys", R"({"uptime_seconds":3.5,"host":"x"})", true},
    DecodeCase{"integerInDouble", R"({"avg_prefill_tps":12})", true},
    DecodeCase{"wholeDoubleInInteger", R"({"total_requests":12.0})", true},
    DecodeCase{"fractionInInteger", R"({"total_requests":12.5})", false},
    DecodeCase{"beyond64Bits", R"({"total_prompt_tokens":1e20})", false},
    DecodeCase{"stringForNumber", R"({"cache_efficiency":"1"})", false},
    DecodeCase{"objectForArray", R"({"active_models":{"models":{}}})", false},
    DecodeCase{"modelsMissing", R"({"active_models":{"total_waiting_requests":1}})", false},
    DecodeCase{"modelsNull", R"({"active_models":{"models":null}})", false},
    DecodeCase{"modelWithoutID", R"({"active_models":{"models":[{"prefilling":[]}]}})", false},
    DecodeCase{"nestedWrongType", R"({"active_models":{"models":[{"id":"m","generating":[{"generated_tokens":"3"}]}]}})", false},
    DecodeCase{"camelCaseIsNotTheKey", R"({"totalRequests":"not read"})", true},
    DecodeCase{"topLevelArray", "[]", false},
    DecodeCase{"notJson", "nope", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first figure is 2^53 + 1, which a double cannot hold; passing through one would yield
// 9007199254740992.
TEST(StatsDecoding, KeepsLargeIntegersExactAndReadsEveryField)
{
    const Stats stats = Stats::decode(R"({"total_prompt_tokens":9007199254740993,"total_cached_tokens":5,
        "cache_efficiency":41.5,"avg_prefill_tps":12,"avg_generation_tps":3.25,"total_requests":7,
        "active_models":{"models":[{"id":"a","prefilling":[{"processed":1,"total":2,"speed":3.5,"eta":4,"detail":"d"}],
        "activities":[{"kind":"embed","elapsed_seconds":2}]}],"total_waiting_requests":2}})");
    EXPECT_EQ(stats.totalPromptTokens, 9007199254740993LL);
    EXPECT_EQ(stats.avgPrefillTps, 12.0);
    EXPECT_EQ(stats.cacheEfficiency, 41.5);
    ASSERT_TRUE(stats.activeModels);
    EXPECT_EQ(stats.activeModels->totalWaitingRequests, 2);
    ASSERT_EQ(stats.activeModels->models.size(), 1);
    EXPECT_EQ(stats.activeModels->models[0].prefilling->at(0).detail, QStringLiteral("d"));
    // An absent list stays unset rather than becoming an empty one.
    EXPECT_FALSE(stats.activeModels->models[0].generating);
    EXPECT_EQ(stats.activeModels->models[0].activities->at(0).kind, QStringLiteral("embed"));
}

struct ActivityCase {
    const char* name;
    const char* activeModels;  // the "active_models" value; empty for none
    const char* headline;      // empty: no live activity
    const char* detail;
};

void PrintTo(const ActivityCase& c, std::ostream* os) { *os << c.name; }

class LiveActivityTexts : public testing::TestWithParam<ActivityCase> {
protected:
    // Pins the default locale, so that numbers formatted through it do not vary with the machine's
    // language. TearDown puts the system locale back for later tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(LiveActivityTexts, SummariseTheBusiestEntry)
{
    const ActivityCase& c = GetParam();
    // An empty string in the table leaves the key out altogether, which differs from passing an
    // object with no models.
    const QByteArray json = *c.activeModels ? QByteArray("{\"active_models\":") + c.activeModels + "}" : "{}";
    const auto activity = Stats::LiveActivity::from(Stats::decode(json).activeModels);
    if (!*c.headline) {
        // The message is built only when the expectation fails, that is when activity holds a
        // value, so the dereference is not reached on an empty one.
        EXPECT_FALSE(activity) << activity->headline.toStdString();
        return;
    }
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->headline, QString::fromUtf8(c.headline));
    EXPECT_EQ(activity->detailLine, QString::fromUtf8(c.detail));
}

// The order is prefill, generation, other activity, then the queue, and it holds across models:
// b's prefill beats a's earlier generation. A prefill of 1 out of 8 is 12.5% and shows as 13%,
// while a missing total gives 0% instead of a division by zero. A speed of 0 and a negative ETA
// are left out, but an ETA of 0 shows as "0s left". An empty detail is skipped for a prefill, yet
// for an activity it still replaces the kind, leaving "m · ".
INSTANTIATE_TEST_SUITE_P(Summaries, LiveActivityTexts, testing::Values(
    ActivityCase{"absent", "", "", ""},
    ActivityCase{"nothingRunning", R"({"models":[]})", "", ""},
    ActivityCase{"noneWaiting", R"({"models":[],"total_waiting_requests":0})", "", ""},
    ActivityCase{"threeWaiting", R"({"models":[],"total_waiting_requests":3})", "WAIT 3", "3 queued requests"},
    ActivityCase{"oneWaiting", R"({"models":[],"total_waiting_requests":1})", "WAIT 1", "1 queued request"},
    ActivityCase{"emptyPrefillIsIdle", R"({"models":[{"id":"m","prefilling":[]}]})", "", ""},
    ActivityCase{"prefill", R"({"models":[{"id":"m","prefilling":[{"processed":1500,"total":3000,"speed":412.6,"eta":65}]}]})",
                 "PP 50% · 1.5K/3K", "m · 413 tok/s · 1m 5s left"},
    ActivityCase{"prefillBeatsEarlierGeneration",
                 R"({"models":[{"id":"a","generating":[{"tokens_per_second":9}]},{"id":"b","prefilling":[{"processed":5,"total":10,"detail":"chunk 2"}]}]})",
                 "PP 50% · 5/10", "b · chunk 2"},
    ActivityCase{"prefillWithoutTotal", R"({"models":[{"id":"m","prefilling":[{"processed":7,"speed":0,"eta":0}]}]})",
                 "PP 0% · 7/0", "m · 0s left"},
    ActivityCase{"prefillNegativeEta", R"({"models":[{"id":"m","prefilling":[{"processed":0,"total":4,"eta":-1,"detail":""}]}]})",
                 "PP 0% · 0/4", "m"},
    ActivityCase{"prefillRoundsHalfAway", R"({"models":[{"id":"m","prefilling":[{"processed":1,"total":8,"speed":2.5}]}]})",
                 "PP 13% · 1/8", "m · 3 tok/s"},
    ActivityCase{"generation", R"({"models":[{"id":"m","generating":[{"generated_tokens":1234,"tokens_per_second":31.25,"elapsed_seconds":61}]}]})",
                 "GEN 31.2 tok/s", "m · 1234 tok · 1m 1s"},
    ActivityCase{"generationWithoutRate", R"({"models":[{"id":"m","generating":[{"tokens_per_second":-2}]}]})",
                 "GEN 0.0 tok/s", "m · 0 tok"},
    ActivityCase{"generationBeatsActivity",
                 R"({"models":[{"id":"a","activities":[{"kind":"embed"}]},{"id":"b","generating":[{"generated_tokens":3}]}]})",
                 "GEN 0.0 tok/s", "b · 3 tok"},
    ActivityCase{"activityFallbackLabel", R"({"models":[{"id":"m","activities":[{}]}]})", "RUN", "m · Active request"},
    ActivityCase{"activityKind", R"({"models":[{"id":"m","activities":[{"kind":"embedding","elapsed_seconds":125}]}]})",
                 "RUN 2m 5s", "m · embedding · 2m 5s"},
    ActivityCase{"activityEmptyDetailIsTheLabel", R"({"models":[{"id":"m","activities":[{"kind":"k","detail":""}]}]})",
                 "RUN", "m · "},
    ActivityCase{"activityBeatsQueue", R"({"models":[{"id":"m","activities":[{"detail":"rerank"}]}],"total_waiting_requests":4})",
                 "RUN", "m · rerank"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rounding comes before splitting, so 59.5 becomes 60 and reads "1m", never "60s". There is no
// hour unit: 3725 = 62 * 60 + 5. Negative input ends at zero. The huge value is capped at the
// largest signed 64-bit integer, 9223372036854775807, whose division by 60 leaves 7.
TEST(FormatDuration, RoundsAndSplitsMinutes)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0s"}, {59.4, "59s"}, {59.5, "1m"}, {60, "1m"}, {65, "1m 5s"}, {120, "2m"},
                 {3725, "62m 5s"}, {-3, "0s"}, {-0.4, "0s"}, {1e300, "153722867280912930m 7s"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatDuration(c.seconds), QLatin1String(c.text)) << c.seconds;
}

} // namespace
