// What the hub, quantization, upload and benchmark operations put on the wire:
// method, path, query items in order, and the body (or none, without a
// Content-Type), as the development server received them.
#include "ClientHarness.h"

#include "Net/DTO/AccuracyQueueStatus.h"
#include "Net/DTO/BenchCancelResponse.h"
#include "Net/DTO/BenchQueueResponse.h"
#include "Net/DTO/DeviceInfoDTO.h"
#include "Net/DTO/HFModelFormat.h"
#include "Net/DTO/HFSearchResponse.h"
#include "Net/DTO/HFUpdateCheckResponse.h"
#include "Net/DTO/HFValidateTokenResponse.h"
#include "Net/DTO/ModelCardDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/DTO/ZQEstimateResponse.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One operation and the request it must produce. `methodAndPath` joins the two with a space, as in
// "GET /admin/api/device-info".
struct RequestCase {
    const char* name;
    std::function<QCoro::Task<>(VORNClient&)> call;
    QString methodAndPath;
    QJsonArray query;              // [name, value] pairs in order
    std::optional<QJsonValue> body; // none: no body and no Content-Type
};

// Runs `operation` and drops its reply: only the request matters here.
template<class Make>
std::function<QCoro::Task<>(VORNClient&)> sending(Make make)
{
    // The coroutine uses `make` from the closure, so the returned function has to live until the
    // task ends; the test parameter sees to that. A generic `Make` lets a case bind its arguments
    // in a lambda, whatever the operation's signature.
    return [make](VORNClient& client) -> QCoro::Task<> {
        auto calling = make(client); // awaited by name: see the compiler note in VORNClient.h
        co_await std::move(calling);
    };
}

// A list of two-element lists instead of an object, because an object would sort the names and
// lose the order that the test compares.
QJsonArray pairs(std::initializer_list<std::pair<const char*, const char*>> items)
{
    QJsonArray list;
    for (const auto& [name, value] : items)
        list.append(QJsonArray{name, value});
    return list;
}

class OperationRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(OperationRequests, ArriveAsTheServerExpects)
{
    ClientHarness harness;
    // Many cases name tasks or models that the fresh server need not know, so a failure is
    // accepted here and the recorded request is examined either way.
    failureOf(GetParam().call(harness.client)); // the outcome is the operation tests' business
    // The last request is the repeat after the login, the same as the first try.
    const QJsonObject sent = harness.lastSent();
    EXPECT_EQ(sent.value("method").toString() + ' ' + sent.value("path").toString(), GetParam().methodAndPath);
    // Compared as ordered pairs, so a query item that is missing, added or moved fails the case.
    // An operation without a query must give an empty list.
    EXPECT_EQ(sent.value("query").toArray(), GetParam().query);
    const QJsonObject headers = sent.value("headers").toObject();
    EXPECT_EQ(headers.value("accept").toString(), "application/json");
    // The presence of `body` decides both checks: with one, the type header and the content must
    // match; without one, the header must be absent and the body empty. An expected empty object
    // would still count as a body.
    if (GetParam().body) {
        EXPECT_EQ(headers.value("content-type").toString(), "application/json");
        // Parsed before comparing, so key order and spacing do not matter. Both sides are read as
        // objects, so an expected body has to be an object too.
        EXPECT_EQ(QJsonDocument::fromJson(sent.value("body").toString().toUtf8()).object(), GetParam().body->toObject());
    } else {
        EXPECT_FALSE(headers.contains("content-type"));
        EXPECT_EQ(sent.value("body").toString(), "");
    }
}

// The awkward arguments are deliberate. "a b+c" and "org/m&x=1" must arrive as single values,
// which needs the space, plus, ampersand and equals sign escaped. A level of 6.0 is sent as "6". A
// null token is sent as an empty string and not left out. Leaving out the file list sends no
// "files" key, while an empty list sends [], so the two downloads stay distinct on the wire. Ids,
// including the number 12, become part of the path, and those requests carry no body.
INSTANTIATE_TEST_SUITE_P(Operations, OperationRequests, testing::Values(
    RequestCase{"SearchHF", sending([](VORNClient& c) { return c.searchHF("a b+c", HFModelFormat::gguf); }),
                "GET /admin/api/hf/search",
                pairs({{"q", "a b+c"}, {"sort", "trending"}, {"limit", "20"}, {"model_format", "gguf"}}), {}},
    RequestCase{"SearchMS", sending([](VORNClient& c) { return c.searchMS("coder"); }), "GET /admin/api/ms/search",
                pairs({{"q", "coder"}, {"sort", "trending"}, {"limit", "20"}, {"mlx_only", "true"}}), {}},
    RequestCase{"ModelCard", sending([](VORNClient& c) { return c.getHFModelCard("org/m&x=1"); }),
                "GET /admin/api/hf/model-info", pairs({{"repo_id", "org/m&x=1"}}), {}},
    RequestCase{"DownloadAllFiles", sending([](VORNClient& c) { return c.startHFDownload("org/m", QString()); }),
                "POST /admin/api/hf/download", {}, QJsonObject{{"repo_id", "org/m"}, {"hf_token", ""}}},
    RequestCase{"DownloadNoFiles",
                sending([](VORNClient& c) { return c.startHFDownload("org/m", "t", QList<QString>{}); }),
                "POST /admin/api/hf/download", {},
                QJsonObject{{"repo_id", "org/m"}, {"hf_token", "t"}, {"files", QJsonArray()}}},
    RequestCase{"CancelDownload", sending([](VORNClient& c) { return c.cancelHFDownload("t-1"); }),
                "POST /admin/api/hf/cancel/t-1", {}, {}},
    RequestCase{"UpdateCheck", sending([](VORNClient& c) { return c.checkHFUpdates({"org/m"}, QString()); }),
                "POST /admin/api/hf/updates", {}, QJsonObject{{"repo_ids", QJsonArray{"org/m"}}, {"hf_token", ""}}},
    RequestCase{"ZqEstimate",
                sending([](VORNClient& c) { return c.getZQEstimate("/m/a", 6.0, false, true, false, "bfloat16"); }),
                "GET /admin/api/zq/estimate",
                pairs({{"model_path", "/m/a"}, {"zq_level", "6"}, {"preserve_mtp", "false"},
                       {"preserve_ngram_table", "true"}, {"text_only", "false"}, {"dtype", "bfloat16"}}),
                {}},
    RequestCase{"RemoveZqTask", sending([](VORNClient& c) { return c.removeZQTask("zq-1"); }),
                "DELETE /admin/api/zq/task/zq-1", {}, {}},
    RequestCase{"ValidateToken", sending([](VORNClient& c) { return c.validateHFToken("hf_x"); }),
                "POST /admin/api/upload/validate-token", {}, QJsonObject{{"hf_token", "hf_x"}}},
    RequestCase{"CancelUpload", sending([](VORNClient& c) { return c.cancelHFUploadTask("up-1"); }),
                "POST /admin/api/upload/cancel/up-1", {}, {}},
    RequestCase{"DeviceInfo", sending([](VORNClient& c) { return c.getDeviceInfo(); }), "GET /admin/api/device-info",
                {}, {}},
    RequestCase{"CancelBench", sending([](VORNClient& c) { return c.cancelBench("r1"); }),
                "POST /admin/api/bench/r1/cancel", {}, {}},
    RequestCase{"RemoveQueuedBench", sending([](VORNClient& c) { return c.removeThroughputQueue("q1"); }),
                "DELETE /admin/api/bench/queue/q1", {}, {}},
    RequestCase{"RemoveAccuracyEntry", sending([](VORNClient& c) { return c.removeAccuracyQueue(12); }),
                "DELETE /admin/api/bench/accuracy/queue/12", {}, {}}),
    [](const testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

} // namespace
