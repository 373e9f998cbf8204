// What a user reads when a hub, quantization, upload or benchmark operation
// fails: an unknown id, a malformed reply, a server error.
#include "LongWork.h"

#include "Net/DTO/ANETuningCancelResponse.h"
#include "Net/DTO/BenchResultsResponse.h"
#include "Net/DTO/HFTaskListResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/ZQTasksResponse.h"
#include "Net/VORNClientError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// `expected` is a function, so its text is worked out while the test runs and can come from the
// decoder itself, as decodingText does.
struct ErrorCase {
    const char* name;
    QJsonObject faults;  // injected into the server first
    std::function<QCoro::Task<>(VORNClient&)> call;
    std::function<QString()> expected;
};

// Wraps a client operation that takes an id, so operations with different reply types fit one case
// list; the reply is dropped. The coroutine reads `operation` and `id` from the closure, so the
// returned function must outlive the task. Here the test parameter holds it throughout.
template<class Reply>
std::function<QCoro::Task<>(VORNClient&)> calling(QCoro::Task<Reply> (VORNClient::*operation)(QString), QString id)
{
    return [operation, id](VORNClient& client) -> QCoro::Task<> {
        auto calling = (client.*operation)(id);  // awaited by name: see the compiler note in VORNClient.h
        co_await std::move(calling);
    };
}

// The same for operations without an argument; the signature of the member pointer picks the
// overload.
template<class Reply>
std::function<QCoro::Task<>(VORNClient&)> calling(QCoro::Task<Reply> (VORNClient::*operation)())
{
    return [operation](VORNClient& client) -> QCoro::Task<> {
        auto calling = (client.*operation)();
        co_await std::move(calling);
    };
}

QString text(const char* literal)
{
    return QString::fromUtf8(literal);
}

// Well-formed JSON whose task lacks fields, so the request succeeds with status 200 and it is the
// decoding that fails.
const QByteArray kBrokenTasks = R"({"tasks": [{"task_id": "t-1", "status": "downloading"}]})";

// The decoder's own message for the same bytes: what the user must read.
QString decodingText()
{
    try {
        RecordCoder::decode<HFTaskListResponse>(kBrokenTasks);
    } catch (const std::exception& error) {
        return vornDescription(error);
    }
    // Reached when decoding throws nothing; the case then expects an empty text.
    return {};
}

// Gives one entry keyed by path, for example {"/admin/api/zq/tasks": {"status": 500}}. A body of
// "{}" is not empty bytes, so it is sent as an empty record, while no body leaves the key out.
QJsonObject fault(const char* path, int status, const QByteArray& body = {})
{
    QJsonObject entry{{"status", status}};
    if (!body.isEmpty())
        entry.insert(QStringLiteral("body"), QJsonDocument::fromJson(body).object());
    return {{QString::fromLatin1(path), entry}};
}

class OperationErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(OperationErrors, GiveTheUsersText)
{
    ClientHarness admin(ClientHarness::kKey, workSpeed(kFastWork));
    // Has to come before the call, which would otherwise get the server's normal reply.
    admin.server->setFaults(GetParam().faults);
    try {
        runTask(GetParam().call(admin.client));
        // FAIL records the failure and returns; without it, an operation that wrongly succeeds
        // would pass unnoticed.
        FAIL() << "the operation succeeded";
    } catch (const std::exception& error) {
        EXPECT_EQ(vornDescription(error), GetParam().expected());
    }
}

// The 404 texts repeat the id as the server read it, so "a/b c" coming back whole shows that the
// slash did not split the path. The injected 500 without a body yields the server's default
// detail, while the 503 with an empty record is shown as "{}".
INSTANTIATE_TEST_SUITE_P(Operations, OperationErrors, testing::Values(
    ErrorCase{"UnknownDownload", {}, calling(&VORNClient::cancelHFDownload, "nope"),
              [] { return text(R"(HTTP 404: {"detail": "Task not found: nope"})"); }},
    ErrorCase{"IdWithSlashStaysOneSegment", {}, calling(&VORNClient::cancelMSDownload, "a/b c"),
              [] { return text(R"(HTTP 404: {"detail": "Task not found: a/b c"})"); }},
    ErrorCase{"UnknownQuantization", {}, calling(&VORNClient::removeZQTask, "zq-0"),
              [] { return text(R"(HTTP 404: {"detail": "Task not found: zq-0"})"); }},
    ErrorCase{"UnknownUpload", {}, calling(&VORNClient::cancelHFUploadTask, "up-0"),
              [] { return text(R"(HTTP 404: {"detail": "Task not found: up-0"})"); }},
    ErrorCase{"UnknownBenchmark", {}, calling(&VORNClient::getBenchResults, "r1"),
              [] { return text(R"(HTTP 404: {"detail": "Benchmark not found: r1"})"); }},
    ErrorCase{"UnknownTuning", {}, calling(&VORNClient::cancelANETuning, "ane-0"),
              [] { return text(R"(HTTP 404: {"detail": "Tuning run not found: ane-0"})"); }},
    ErrorCase{"MalformedTaskList", fault("/admin/api/hf/tasks", 200, kBrokenTasks),
              calling(&VORNClient::listHFTasks), decodingText},
    ErrorCase{"ServerError", fault("/admin/api/zq/tasks", 500), calling(&VORNClient::listZQTasks),
              [] { return text(R"(HTTP 500: {"detail": "Injected fault"})"); }},
    ErrorCase{"ServerErrorWithEmptyRecord", fault("POST /admin/api/bench/accuracy/cancel", 503, "{}"),
              calling(&VORNClient::cancelAccuracyBench), [] { return text("HTTP 503: {}"); }}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

} // namespace
