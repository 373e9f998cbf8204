/*
 * Checks how hub records are read from JSON, written back and turned into display text, without a
 * server. Replies come from fixture files or short inline strings and pass through RecordCoder;
 * several are encoded and decoded again, and must equal the first result. Requests go the other
 * way and are checked for the exact keys they carry. Three tables drive the parameterised tests:
 * transfer rates, remaining times, and broken replies that must fail with the path of the
 * offending field.
 */
#include "Fixture.h"
#include "WireJson.h"

#include "Net/DTO/HFLocalModelsResponse.h"
#include "Net/DTO/HFModelFormat.h"
#include "Net/DTO/HFRecommendedResponse.h"
#include "Net/DTO/HFSearchResponse.h"
#include "Net/DTO/HFTaskListResponse.h"
#include "Net/DTO/HFUpdateCheckRequest.h"
#include "Net/DTO/HFUpdateCheckResponse.h"
#include "Net/DTO/MSStatusResponse.h"
#include "Net/DTO/StartHFDownloadRequest.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/DTO/StartMSDownloadRequest.h"
#include "Net/DTO/StartMSDownloadResponse.h"
#include "Net/EnumRawValue.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Leaves the other fields at their defaults, so a text case depends on nothing but the value it
// sets.
HFTaskDTO taskWith(std::optional<double> speed, std::optional<qint64> eta)
{
    HFTaskDTO task;
    task.speedBps = speed;
    task.etaSeconds = eta;
    return task;
}

// An empty `text` means speedText() returns no value at all, which is different from "0 B/s" for a
// known rate of zero.
struct TextCase {
    std::optional<double> speed;
    std::optional<QString> text;
};

class SpeedTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(SpeedTextTest, FormatsTheRate)
{
    EXPECT_EQ(taskWith(GetParam().speed, std::nullopt).speedText(), GetParam().text);
}

const double KiB = 1024;
// The unit is chosen before rounding: 1023.6 is below 1024, so it stays in bytes and reads "1024
// B/s". One decimal is shown while the scaled value is below 100: 102399 / 1024 is 99.999, printed
// as "100.0 KB/s", whereas 102400 is exactly 100 and prints "100 KB/s". TB is the last unit, so
// 2048 of them are not scaled further.
INSTANTIATE_TEST_SUITE_P(Table, SpeedTextTest, testing::Values(
    TextCase{std::nullopt, std::nullopt},
    TextCase{0, "0 B/s"},
    TextCase{512, "512 B/s"},
    TextCase{1023.6, "1024 B/s"},
    TextCase{1024, "1.0 KB/s"},
    TextCase{1536, "1.5 KB/s"},
    TextCase{102399, "100.0 KB/s"},
    TextCase{102400, "100 KB/s"},
    TextCase{1048575, "1024 KB/s"},
    TextCase{1048576, "1.0 MB/s"},
    TextCase{1.5 * KiB * KiB * KiB, "1.5 GB/s"},
    TextCase{std::pow(KiB, 4), "1.0 TB/s"},
    TextCase{2048 * std::pow(KiB, 4), "2048 TB/s"}));

struct EtaCase {
    std::optional<qint64> seconds;
    std::optional<QString> text;
};

class EtaTextTest : public testing::TestWithParam<EtaCase> {};

TEST_P(EtaTextTest, FormatsTheTimeLeft)
{
    EXPECT_EQ(taskWith(std::nullopt, GetParam().seconds).etaText(), GetParam().text);
}

// The text has at most two units. From an hour on the seconds are dropped, and hours are not
// gathered into days: 90061 is 25 * 3600 + 61, which gives "25h 1m". The smaller unit is shown
// even when it is zero, as in "1m 0s".
INSTANTIATE_TEST_SUITE_P(Table, EtaTextTest, testing::Values(
    EtaCase{std::nullopt, std::nullopt}, EtaCase{0, "0s"}, EtaCase{59, "59s"}, EtaCase{60, "1m 0s"},
    EtaCase{61, "1m 1s"}, EtaCase{3599, "59m 59s"}, EtaCase{3600, "1h 0m"}, EtaCase{3661, "1h 1m"},
    EtaCase{86399, "23h 59m"}, EtaCase{90061, "25h 1m"}));

TEST(HubRecords, SpeedTextIgnoresTheUserLocale)
{
    // The default locale belongs to the whole process, so it is saved here and put back at the
    // end; later tests would otherwise run with the German one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German writes the decimal as "1,5", so a point here shows that the default locale was not
    // used. EXPECT lets the test go on to restore the locale even when the text is wrong.
    EXPECT_EQ(taskWith(1536, std::nullopt).speedText(), "1.5 KB/s");
    QLocale::setDefault(before);
}

TEST(HubRecords, TaskListDecodesKnownAndUnknownStates)
{
    const auto list = RecordCoder::decode<HFTaskListResponse>(readFixture("Hub/tasks.json"));
    ASSERT_EQ(list.tasks.size(), 3);
    const HFTaskDTO& downloading = list.tasks.at(0);
    EXPECT_EQ(downloading.id(), "t-1");
    EXPECT_EQ(downloading.statusValue(), HFTaskDTO::Status::downloading);
    // Above 2147483647, so the size has to be decoded as a 64-bit number.
    EXPECT_EQ(downloading.totalSize, 4600000000LL);
    EXPECT_EQ(downloading.speedText(), "15.0 MB/s");
    EXPECT_EQ(downloading.etaText(), "2m 48s");
    EXPECT_EQ(downloading.files, QList<QString>({"config.json", "model.safetensors"}));
    // No value here means the reply gave no such list, which is kept apart from an empty list.
    EXPECT_FALSE(downloading.ggufFiles);

    const HFTaskDTO& unknown = list.tasks.at(1);
    EXPECT_EQ(unknown.status, "verifying");
    // A status word the enum does not know must not fail the decoding: the text is kept as
    // received and only statusValue() comes back empty.
    EXPECT_FALSE(unknown.statusValue());
    EXPECT_EQ(unknown.progress, 100.0);
    EXPECT_EQ(unknown.ggufFiles->size(), 2);
    EXPECT_FALSE(list.tasks.at(2).speedText());
    EXPECT_EQ(list.tasks.at(2).error, "Connection reset by peer");

    // The round trip proves as much as the record's == does; a test below makes sure that it
    // notices speed and file order.
    EXPECT_EQ(RecordCoder::decode<HFTaskListResponse>(RecordCoder::encode(list)), list);
}

TEST(HubRecords, StatusMatchesRawValuesExactly)
{
    const QStringList raw{"pending", "downloading", "completed", "failed", "cancelled", "paused"};
    // The dereference requires that each listed word is known to the enum. Matching is exact, so a
    // capital letter or an empty text finds nothing.
    for (const QString& text : raw)
        EXPECT_EQ(enumRawValue(*enumFromRawValue<HFTaskDTO::Status>(text)), text);
    EXPECT_FALSE(enumFromRawValue<HFTaskDTO::Status>("Downloading"));
    EXPECT_FALSE(enumFromRawValue<HFTaskDTO::Status>(""));
}

TEST(HubRecords, TasksDifferingInSpeedOrFileOrderAreUnequal)
{
    const auto task = RecordCoder::decode<HFTaskListResponse>(readFixture("Hub/tasks.json")).tasks.at(0);
    HFTaskDTO faster = task;
    faster.speedBps = *task.speedBps + 1;
    EXPECT_NE(task, faster);
    HFTaskDTO reordered = task;
    // The list needs at least two different names for a reversal to change it; the first task in
    // the fixture has two.
    std::reverse(reordered.files->begin(), reordered.files->end());
    EXPECT_NE(task, reordered);
}

TEST(HubRecords, ListingsAndStartRepliesDecode)
{
    const auto search = RecordCoder::decode<HFSearchResponse>(readFixture("Hub/search.json"));
    ASSERT_EQ(search.models.size(), 2);
    EXPECT_EQ(search.models.at(0).id(), "mlx-community/Qwen3-8B-4bit");
    EXPECT_EQ(search.models.at(0).trendingScore, 12.5);
    EXPECT_EQ(search.models.at(0).paramsFormatted, "8.2B");
    EXPECT_FALSE(search.models.at(0).architecture);
    EXPECT_EQ(search.models.at(1).architecture, "qwen3");
    EXPECT_EQ(search.total, 2);
    EXPECT_EQ(RecordCoder::decode<HFSearchResponse>(RecordCoder::encode(search)), search);

    const auto recommended = RecordCoder::decode<HFRecommendedResponse>(readFixture("Hub/recommended.json"));
    EXPECT_EQ(recommended.trending.size(), 1);
    // Compares whole records, so the same model must decode alike in both lists.
    EXPECT_EQ(recommended.popular.at(0), recommended.trending.at(0));
    EXPECT_EQ(RecordCoder::decode<HFRecommendedResponse>(RecordCoder::encode(recommended)), recommended);

    const auto local = RecordCoder::decode<HFLocalModelsResponse>(readFixture("Hub/local_models.json"));
    ASSERT_EQ(local.models.size(), 3);
    EXPECT_EQ(local.models.at(0).sourceType, "local");
    EXPECT_FALSE(local.models.at(1).repoId);
    EXPECT_FALSE(local.models.at(2).sourceType);

    const auto started = RecordCoder::decode<StartHFDownloadResponse>(readFixture("Hub/start_download.json"));
    EXPECT_TRUE(started.success);
    EXPECT_EQ(started.task->statusValue(), HFTaskDTO::Status::pending);
    // A refused start carries no task, and that decodes to an empty optional. A reply without
    // `success` is an error instead, as the table of broken replies shows.
    const auto msStarted = RecordCoder::decode<StartMSDownloadResponse>(QByteArray(R"({"success": false})"));
    EXPECT_FALSE(msStarted.task);
    EXPECT_FALSE(RecordCoder::decode<MSStatusResponse>(QByteArray(R"({"available": false})")).available);
}

// The keys of `updates` are repository ids, not field names, so the underscore in "Qwen3_8B" and
// the capitals must survive decoding.
TEST(HubRecords, UpdateCheckKeepsRepositoryKeysAsSent)
{
    const auto reply = RecordCoder::decode<HFUpdateCheckResponse>(readFixture("Hub/updates.json"));
    EXPECT_EQ(reply.updates.keys(), QList<QString>({"mlx-community/Qwen3_8B-4bit", "someone/Model"}));
    EXPECT_EQ(reply.updates.value("mlx-community/Qwen3_8B-4bit"), (HFModelUpdateDTO{2, 1048576}));
    EXPECT_EQ(reply.checked, 3);
    EXPECT_EQ(reply.failed, QList<QString>({"gone/Repo"}));
    // An empty object is a valid answer and gives an empty map, not a failure.
    const auto empty = RecordCoder::decode<HFUpdateCheckResponse>(
        QByteArray(R"({"updates": {}, "checked": 0, "failed": []})"));
    EXPECT_TRUE(empty.updates.isEmpty());
}

TEST(HubRecords, RequestsCarryExactlyTheirKeys)
{
    // The two ways of giving nothing differ on the wire: files without a value leave the key out,
    // while an empty token is still sent, as "".
    StartHFDownloadRequest whole{QStringLiteral("org/repo"), QString(), std::nullopt};
    EXPECT_EQ(sortedKeys(encodedObject(whole)), QStringList({"hf_token", "repo_id"}));
    EXPECT_EQ(encodedObject(whole).value("hf_token"), QJsonValue(""));
    StartHFDownloadRequest none = whole;
    // An empty list is not the same as no list: the key is then present with []. So `files` has
    // three forms: absent, empty and filled.
    none.files = QList<QString>();
    EXPECT_EQ(encodedObject(none).value("files"), QJsonValue(QJsonArray()));
    StartHFDownloadRequest some = whole;
    some.files = QList<QString>({"a.gguf", "mmproj.gguf"});
    EXPECT_EQ(encodedObject(some).value("files").toArray().size(), 2);

    // The same kind of request for the other hub has its own key names, model_id and ms_token.
    const StartMSDownloadRequest ms{QStringLiteral("qwen/Qwen3"), QString()};
    EXPECT_EQ(sortedKeys(encodedObject(ms)), QStringList({"model_id", "ms_token"}));
    const HFUpdateCheckRequest check{{QStringLiteral("a/b")}, QString()};
    EXPECT_EQ(sortedKeys(encodedObject(check)), QStringList({"hf_token", "repo_ids"}));
    EXPECT_EQ(encodedObject(check).value("repo_ids").toArray().at(0), QJsonValue("a/b"));
}

TEST(HubRecords, ModelFormatsInOrder)
{
    QStringList raw;
    for (HFModelFormat format : allHFModelFormats)
        raw.append(enumRawValue(format));
    EXPECT_EQ(raw, QStringList({"mlx", "gguf", "all"}));
    EXPECT_FALSE(enumFromRawValue<HFModelFormat>("MLX"));
}

// The part the broken tasks have in common. It leaves out `error` and the three times, so each
// case can add them with a single one missing or wrong, and the failure can have only that cause.
const char* const taskFields = R"("task_id": "t", "repo_id": "r", "status": "pending", "progress": 0,
    "total_size": 0, "downloaded_size": 0, "retry_count": 0)";

class HubMalformedTest : public testing::TestWithParam<MalformedReply> {};

TEST_P(HubMalformedTest, FailsNamingTheField)
{
    EXPECT_EQ(failurePath(GetParam().decode, GetParam().json), GetParam().path);
}

// The expected path gives list positions in brackets and map keys as sent: the bad size under
// "a/b_c" is "updates.a/b_c.size". A required field fails both when it is absent and when it is
// null, as `error` and `created_at` show. The first member of each case becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Replies, HubMalformedTest, testing::Values(
    MalformedReply{"TaskWithoutError", decodeAs<HFTaskListResponse>(),
                   (std::string(R"({"tasks": [{)") + taskFields
                    + R"(, "created_at": 1, "started_at": 0, "completed_at": 0}]})"), "tasks[0].error"},
    MalformedReply{"TaskWithNullCreatedAt", decodeAs<HFTaskListResponse>(),
                   (std::string(R"({"tasks": [{)") + taskFields
                    + R"(, "error": "", "created_at": null, "started_at": 0, "completed_at": 0}]})"),
                   "tasks[0].created_at"},
    MalformedReply{"RecommendedWithoutPopular", decodeAs<HFRecommendedResponse>(),
                   R"({"trending": [{"repo_id": "a"}]})", "popular"},
    MalformedReply{"SearchModelWithoutRepo", decodeAs<HFSearchResponse>(), R"({"models": [{"name": "x"}]})",
                   "models[0].repo_id"},
    MalformedReply{"StartWithoutSuccess", decodeAs<StartHFDownloadResponse>(), R"({"task": null})", "success"},
    MalformedReply{"UpdateEntryWithTextSize", decodeAs<HFUpdateCheckResponse>(),
                   R"({"updates": {"a/b_c": {"files": 1, "size": "1 MB"}}, "checked": 1, "failed": []})",
                   "updates.a/b_c.size"}),
    [](const testing::TestParamInfo<MalformedReply>& info) { return std::string(info.param.name); });

} // namespace
