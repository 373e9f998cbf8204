// A 2xx reply that says `success: false`: raised as `rejected` where no caller
// reads the reply, returned as its record where a caller judges it.
#include "ClientHarness.h"

#include "Net/DTO/ANETuningCancelResponse.h"
#include "Net/DTO/ClearHotCacheResponse.h"
#include "Net/DTO/ClearSsdCacheResponse.h"
#include "Net/DTO/CreateSubKeyResponse.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/HFUploadStartRequest.h"
#include "Net/DTO/HFUploadStartResponse.h"
#include "Net/DTO/SettingsApplyResultDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/DTO/StartMSDownloadResponse.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/DTO/ZQStartRequest.h"
#include "Net/DTO/ZQStartResponse.h"
#include "Net/DecodingError.h"
#include "Net/VORNClientError.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kRefusal = QStringLiteral("No room for another task");

// One body that every record below decodes: the refusal and the required fields of each.
QJsonObject refusedBody()
{
    // Records ignore members they do not know, which is why one body can serve them all. An
    // operation whose reply requires another member needs it added here, or the call ends in a
    // decoding failure instead of a refusal.
    return {{"success", false}, {"message", kRefusal}, {"status", "refused"},
            {"total_deleted", 0}, {"tuning_id", "ane-1"}};
}

// raises means the client throws the refusal as an error; returns means the caller gets the record
// and has to look at success itself.
enum class Outcome { raises, returns };

struct RefusalCase {
    const char* name;
    Outcome outcome;
    // Runs the operation; yields the record's `success` where it has one.
    std::function<QCoro::Task<std::optional<bool>>(VORNClient&)> call;
};

template<class Reply>
std::optional<bool> successOf(const Reply& reply)
{
    // The test on reply.success is made at compile time, so replies without that member still fit
    // in the table and yield an empty optional. In a row marked returns, that empty value would
    // fail the final comparison with false.
    if constexpr (requires { reply.success; })
        return std::optional<bool>(reply.success);
    return std::nullopt;
}

// Wraps operations with different replies and parameters in one callable type, so that they fit in
// one table. Params comes from the member pointer and Args from the values passed, so the two need
// not be the same types as long as the values convert.
template<class Reply, class... Params, class... Args>
std::function<QCoro::Task<std::optional<bool>>(VORNClient&)> op(QCoro::Task<Reply> (VORNClient::*operation)(Params...),
                                                                 Args... args)
{
    // The arguments are copied into the lambda, but a coroutine reaches them through the lambda
    // object and not through its own frame. The std::function must therefore outlive the task it
    // returns, as it does in both tests below.
    return [=](VORNClient& client) -> QCoro::Task<std::optional<bool>> {
        auto calling = (client.*operation)(args...);  // awaited by name: see the compiler note in VORNClient.h
        const Reply reply = co_await std::move(calling);
        co_return successOf(reply);
    };
}

class RefusedReplies : public testing::TestWithParam<RefusalCase> {
protected:
    // One harness serves all the tests of a suite, so whatever is set on its server carries over
    // until it is cleared. The TEST_P and TEST_F tests count as separate suites to GoogleTest, and
    // each of them gets its own harness.
    static void SetUpTestSuite() { s_admin = new ClientHarness(); }
    static void TearDownTestSuite() { delete s_admin; }
    // Every path under /admin/api/ answers 200 with the refusal, so the status code gives no hint
    // and only the body can tell.
    void SetUp() override { s_admin->server->setFaults({{"/admin/api/*", QJsonObject{{"status", 200}, {"body", refusedBody()}}}}); }
    void TearDown() override { s_admin->server->setFaults({}); }
    static inline ClientHarness* s_admin = nullptr;
};

TEST_P(RefusedReplies, RaiseOrReturnTheRecord)
{
    const RefusalCase& refusal = GetParam();
    // The outer optional tells whether a record came back, the inner one holds that record's
    // success. The catch block always leaves the test, so the outer one is filled by the time it
    // is dereferenced at the end.
    std::optional<std::optional<bool>> success;
    try {
        success = runTask(refusal.call(s_admin->client));
    } catch (const VORNClientError& error) {
        // Ends the test when a row marked returns was raised after all, and shows the message that
        // came with it.
        ASSERT_EQ(refusal.outcome, Outcome::raises) << "raised: " << vornDescription(error).toStdString();
        EXPECT_EQ(error.errorCase(), VORNClientError::Case::rejected);
        EXPECT_EQ(vornDescription(error), kRefusal);  // the screen shows the server's message
        return;
    }
    // Reached only when nothing was thrown, which is already wrong for a row marked raises.
    ASSERT_EQ(refusal.outcome, Outcome::returns) << "a refusal was returned as a success";
    EXPECT_EQ(*success, std::optional<bool>(false));
}

const QString kModel = QStringLiteral("m-1");

// The ids and empty requests carry no meaning, since the fault answers whatever is asked.
// GoogleTest builds the test names from the first member, so these must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Operations, RefusedReplies, testing::Values(
    RefusalCase{"LoadModel", Outcome::raises, op(&VORNClient::loadModel, kModel)},
    RefusalCase{"UnloadModel", Outcome::raises, op(&VORNClient::unloadModel, kModel)},
    RefusalCase{"ClearStats", Outcome::raises, op(&VORNClient::clearStats)},
    RefusalCase{"UpdateGlobalSettings", Outcome::raises, op(&VORNClient::updateGlobalSettings, GlobalSettingsPatch{})},
    RefusalCase{"CreateSubKey", Outcome::raises, op(&VORNClient::createSubKey, QStringLiteral("k"), QStringLiteral("n"))},
    RefusalCase{"StartHFDownload", Outcome::raises,
                op(&VORNClient::startHFDownload, QStringLiteral("org/x"), QString(), std::optional<QList<QString>>())},
    RefusalCase{"StartMSDownload", Outcome::raises, op(&VORNClient::startMSDownload, QStringLiteral("org/x"), QString())},
    RefusalCase{"ClearSsdCache", Outcome::raises, op(&VORNClient::clearSsdCache)},
    RefusalCase{"ClearHotCache", Outcome::raises, op(&VORNClient::clearHotCache)},
    RefusalCase{"CancelANETuning", Outcome::raises, op(&VORNClient::cancelANETuning, QStringLiteral("ane-1"))},
    RefusalCase{"CancelZQTask", Outcome::raises, op(&VORNClient::cancelZQTask, QStringLiteral("zq-1"))},
    RefusalCase{"ResetModelSettings", Outcome::returns, op(&VORNClient::resetModelSettings, kModel)},
    RefusalCase{"ApplyRecipe", Outcome::returns, op(&VORNClient::applyRecipe, kModel, QStringLiteral("r"))},
    RefusalCase{"ApplyOptimalCandidate", Outcome::returns,
                op(&VORNClient::applyOptimalCandidate, kModel, QStringLiteral("b-1"))},
    RefusalCase{"StartZQQuantization", Outcome::returns, op(&VORNClient::startZQQuantization, ZQStartRequest{})},
    RefusalCase{"StartHFUpload", Outcome::returns, op(&VORNClient::startHFUpload, HFUploadStartRequest{})}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A refusal that does not decode is a decoding failure on either side of the rule.
TEST_F(RefusedReplies, UndecodableRefusalIsADecodingFailure)
{
    // Gives message a number and task a string. Each of the two replies below has to clash with at
    // least one of them, or it would decode. GetParam() must not be called here, because a TEST_F
    // has no parameter.
    QJsonObject body = refusedBody();
    body.insert(QStringLiteral("message"), 7);
    body.insert(QStringLiteral("task"), QStringLiteral("not a task"));
    s_admin->server->setFaults({{"/admin/api/*", QJsonObject{{"status", 200}, {"body", body}}}});
    // Takes one operation from each side of the rule: loadModel raises a refusal and
    // startZQQuantization returns it.
    for (const auto& call : {op(&VORNClient::loadModel, kModel), op(&VORNClient::startZQQuantization, ZQStartRequest{})}) {
        const std::exception_ptr failure = failureOf(call(s_admin->client));
        // Rethrowing a null exception_ptr is undefined behaviour, so the test has to stop here if
        // the call did not fail.
        ASSERT_TRUE(failure);
        EXPECT_THROW(std::rethrow_exception(failure), DecodingError);
    }
}

} // namespace
