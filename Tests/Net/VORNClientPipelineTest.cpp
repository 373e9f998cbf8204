// The client's one request pipeline against the development server: headers,
// URL encoding, the cookie login with its single repeat, and every failure
// turned into the user's text.
#include "ClientHarness.h"

#include "Net/AdminAPI.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/DTO/LogsDTO.h"
#include "Net/DTO/SettingsApplyResultDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DecodingError.h"
#include "Net/EncodingError.h"
#include "Net/VORNClientError.h"
#include "Net/VORNTransportError.h"

#include <QJsonArray>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString kModels = QStringLiteral("/admin/api/models");
const QString kLogin = QStringLiteral("/admin/api/login");

QString methodAndPath(const QJsonValue& entry)
{
    const QJsonObject request = entry.toObject();
    return request.value(QStringLiteral("method")).toString() + QLatin1Char(' ')
        + request.value(QStringLiteral("path")).toString();
}

// Lists the requests in the order harness.sent() gives them. Comparing the whole list checks the
// order, the number of repeats and that nothing else was sent.
QStringList trail(ClientHarness& harness)
{
    QStringList lines;
    for (const QJsonValue& entry : harness.sent())
        lines.append(methodAndPath(entry));
    return lines;
}

// The client error of a failed call; any other outcome fails the test.
VORNClientError clientError(const std::exception_ptr& failure)
{
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const VORNClientError& error) {
            return error;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "not a VORNClientError: " << other.what();
        }
    } else {
        ADD_FAILURE() << "the call succeeded";
    }
    return VORNClientError::invalidResponse();
}

} // namespace

// The harness starts without a session, so the first list call is turned away, logs in and
// repeats. The recipe call that follows goes out once, on the same cookie, which makes four
// requests in all.
TEST(VORNClientPipeline, SendsJsonHeadersAndNoCredentialButTheSessionCookie)
{
    ClientHarness harness;
    harness.addModel(QStringLiteral("plain"));
    runTask(harness.client.listModels());
    runTask(harness.client.applyRecipe(QStringLiteral("plain"), QStringLiteral("balanced")));

    const QJsonArray requests = harness.sent();
    ASSERT_EQ(trail(harness), (QStringList{"GET " + kModels, "POST " + kLogin, "GET " + kModels,
                                           "POST /admin/api/models/plain/settings/recipe"}));
    const QJsonObject firstGet = requests.at(0).toObject().value("headers").toObject();
    EXPECT_EQ(firstGet.value("accept").toString(), "application/json");
    EXPECT_FALSE(firstGet.contains("content-type"));
    EXPECT_FALSE(firstGet.contains("authorization"));
    EXPECT_EQ(requests.at(0).toObject().value("body").toString(), "");

    const QJsonObject login = requests.at(1).toObject();
    EXPECT_EQ(jsonOf(login.value("body").toString()),
              (QJsonObject{{"api_key", ClientHarness::kKey}, {"remember", true}}));
    EXPECT_EQ(login.value("headers").toObject().value("content-type").toString(), "application/json");
    EXPECT_FALSE(login.value("headers").toObject().contains("accept"));

    const QJsonObject repeat = requests.at(2).toObject().value("headers").toObject();
    EXPECT_TRUE(repeat.value("cookie").toString().contains("vorn_session="));
    const QJsonObject post = requests.at(3).toObject();
    EXPECT_EQ(post.value("headers").toObject().value("content-type").toString(), "application/json");
    EXPECT_TRUE(post.value("headers").toObject().value("cookie").toString().contains("vorn_session="));
    EXPECT_EQ(jsonOf(post.value("body").toString()), (QJsonObject{{"recipe", "balanced"}}));
    EXPECT_FALSE(post.value("body").toString().contains(ClientHarness::kKey));
}

TEST(VORNClientPipeline, AnExpiredSessionCostsExactlyOneLoginAndOneRepeat)
{
    ClientHarness harness;
    runTask(harness.client.listModels());
    // The client still holds its cookie while the server no longer accepts it. Clearing the log as
    // well keeps the first login out of the trail compared below.
    harness.server->forgetSessions();
    harness.server->clearRequests();

    EXPECT_TRUE(runTask(harness.client.listModels()).models.isEmpty());
    EXPECT_EQ(trail(harness), (QStringList{"GET " + kModels, "POST " + kLogin, "GET " + kModels}));

    harness.server->clearRequests();
    runTask(harness.client.listModels());
    EXPECT_EQ(trail(harness), (QStringList{"GET " + kModels})) << "the new cookie is kept";
}

TEST(VORNClientPipeline, LoginFailuresEndTheCallWithTheirText)
{
    struct Case {
        const char* name;
        std::optional<QString> key;
        QJsonObject faults;
        QStringList expectedTrail;
        QString expectedText;
    };
    // How far each call gets: a wrong key ends at the login, whose own reply becomes the text; a
    // missing or empty key ends before a login is sent. In the last row the fault covers two
    // answers: the first GET gets 401, the login succeeds, the repeated GET gets 401 again, and
    // that second answer ends the call with no further login.
    const std::vector<Case> cases = {
        {"wrong key", QStringLiteral("wrong-key"), {}, {"GET " + kModels, "POST " + kLogin},
         QStringLiteral("HTTP 401: {\"detail\": \"Invalid API key\"}")},
        {"no key", std::nullopt, {}, {"GET " + kModels}, QStringLiteral("Not authenticated (no API key configured)")},
        {"empty key", QString(), {}, {"GET " + kModels}, QStringLiteral("Not authenticated (no API key configured)")},
        {"second 401", ClientHarness::kKey, QJsonObject{{"GET " + kModels, QJsonObject{{"status", 401}, {"times", 2}}}},
         {"GET " + kModels, "POST " + kLogin, "GET " + kModels},
         QStringLiteral("HTTP 401: {\"detail\": \"Injected fault\"}")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new harness for each row, because the key is set on construction and a cookie left
        // from one row would shorten the trail of the next.
        ClientHarness harness(test.key);
        harness.server->setFaults(test.faults);
        const std::exception_ptr failure = failureOf(harness.client.listModels());
        ASSERT_TRUE(failure);
        EXPECT_EQ(vornDescription(failure), test.expectedText);
        EXPECT_EQ(vornErrorCategory(clientError(failure)), VORNErrorCategory::request);
        EXPECT_EQ(trail(harness), test.expectedTrail);
    }
}

TEST(VORNClientPipeline, EveryFailureReachesTheUserAsText)
{
    struct Case {
        const char* name;
        QJsonObject fault;
        QString expectedText;
        VORNErrorCategory category;
    };
    // Texts ending in an open bracket are prefixes, as the parser's own detail follows. The rows
    // with 403 and 300 stand for statuses that must not set off a login, and the 200 rows show
    // that a good status does not help when the body is empty, not JSON or lacks the models field.
    const std::vector<Case> cases = {
        {"server error", {{"status", 500}, {"body", QJsonObject{{"detail", "boom"}}}},
         QStringLiteral("HTTP 500: {\"detail\": \"boom\"}"), VORNErrorCategory::request},
        {"empty error body", {{"status", 503}, {"text", ""}}, QStringLiteral("HTTP 503: "), VORNErrorCategory::request},
        {"forbidden, no login", {{"status", 403}, {"text", "no"}}, QStringLiteral("HTTP 403: no"),
         VORNErrorCategory::request},
        {"not JSON", {{"status", 200}, {"text", "<html>hello</html>"}},
         QStringLiteral("The server's reply could not be read ("), VORNErrorCategory::parsing},
        {"empty 200", {{"status", 200}, {"text", ""}}, QStringLiteral("The server's reply could not be read ("),
         VORNErrorCategory::parsing},
        {"not JSON, and large", {{"status", 200}, {"text", QString(400 * 1024, u'x')}},
         QStringLiteral("The server's reply could not be read ("), VORNErrorCategory::parsing},
        {"required field missing", {{"status", 200}, {"body", QJsonObject{{"items", QJsonArray()}}}},
         QStringLiteral("The server's reply could not be read (models: missing required value)"),
         VORNErrorCategory::parsing},
        {"redirect status, no login", {{"status", 300}, {"text", "choose"}}, QStringLiteral("HTTP 300: choose"),
         VORNErrorCategory::request},
        {"time-out", {{"delay", 3}}, QStringLiteral("The request timed out."), VORNErrorCategory::connection},
        {"stalled server", {{"stall", true}}, QStringLiteral("The request timed out."), VORNErrorCategory::connection},
        // Never a second without a byte of the body, so only the deadline for the whole reply (two seconds here) ends it.
        {"endless body", {{"drip", 0.2}}, QStringLiteral("The request timed out."),
         VORNErrorCategory::connection},
    };
    // One harness serves all rows, so the session must be opened before the faults are set. With
    // the cookie in place each GET meets its row's fault at once, and a login seen later can only
    // come from that fault.
    ClientHarness harness;
    harness.client.setTimeoutScale(1.0 / 60); // the 60-second limit becomes one second
    runTask(harness.client.listModels());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        harness.server->setFaults({{"GET " + kModels, QJsonObject(test.fault)}});
        harness.server->clearRequests();
        const std::exception_ptr failure = failureOf(harness.client.listModels());
        ASSERT_TRUE(failure);
        EXPECT_TRUE(vornDescription(failure).startsWith(test.expectedText)) << vornDescription(failure).toStdString();
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            EXPECT_EQ(vornErrorCategory(error), test.category);
        }
        EXPECT_EQ(harness.countSent("POST", kLogin), 0);
    }
}

TEST(VORNClientPipeline, AnyStatusFrom200To299IsASuccess)
{
    ClientHarness harness;
    // 299 is the top of the range; the table above has 300 as a status that fails. The body is
    // part of the fault, so the empty list is read from the 299 reply itself.
    harness.server->setFaults({{"GET " + kModels, QJsonObject{{"status", 299}, {"body", QJsonObject{{"models", QJsonArray()}}}}}});
    EXPECT_TRUE(runTask(harness.client.listModels()).models.isEmpty());
}

TEST(VORNClientPipeline, ABodyThatCannotBeEncodedFailsTheTaskAndSendsNothing)
{
    ClientHarness harness;
    GlobalSettingsPatch patch;
    patch.samplingTopP = std::numeric_limits<double>::quiet_NaN();
    auto updating = harness.client.updateGlobalSettings(patch); // must not throw here: the task carries the error
    // Creating and awaiting are kept apart: an exception thrown by the call above would escape
    // failureOf() and end the test, while one stored in the task is returned here.
    const std::exception_ptr failure = failureOf(std::move(updating));
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), EncodingError);
    EXPECT_TRUE(vornDescription(failure).startsWith("The request could not be prepared ("));
    EXPECT_TRUE(harness.sent().isEmpty());
}

TEST(VORNClientPipeline, ARefusedConnectionIsAConnectionError)
{
    // Without a port argument, listen() lets the system pick a free one. Once closed, nobody
    // listens there, so a connection is refused and no fixed port number has to be assumed free.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    VORNClient client(QStringLiteral("127.0.0.1"), port, QStringLiteral("k"));
    const std::exception_ptr failure = failureOf(client.listModels());
    ASSERT_TRUE(failure);
    // An exception of another type is not caught here and leaves the test body, which GoogleTest
    // reports as a failure, so a wrong type cannot pass unnoticed.
    try {
        std::rethrow_exception(failure);
    } catch (const VORNTransportError& error) {
        EXPECT_EQ(error.code(), QNetworkReply::ConnectionRefusedError);
        EXPECT_EQ(vornErrorCategory(error), VORNErrorCategory::connection);
        EXPECT_FALSE(vornDescription(error).isEmpty());
    }
}

TEST(VORNClientPipeline, IdentifiersArriveIntactAndUnsafeOnesAreNeverSent)
{
    ClientHarness harness;
    harness.addModel(QStringLiteral("org/with space+plus"));
    // Logs in first, so that the load call below is a single request and an empty log later means
    // that the identifier was stopped before anything was sent.
    runTask(harness.client.listModels());
    harness.server->clearRequests();

    runTask(harness.client.loadModel(QStringLiteral("org/with space+plus")));
    // The recorded path is already decoded. The slash stays a separator within the identifier, the
    // space survives, and the plus must not come back as a space.
    EXPECT_EQ(harness.lastSent().value("path").toString(), "/admin/api/models/org/with space+plus/load");

    // Each of these would leave an empty, "." or ".." segment in the path. For example org/../x
    // would give models/org/../x/load, which a server that normalises paths reads as
    // models/x/load, the address of another model.
    for (const QString& id : {QString(), QStringLiteral(".."), QStringLiteral("org/../x"), QStringLiteral("a//b"),
                              QStringLiteral(".")}) {
        SCOPED_TRACE(id.toStdString());
        harness.server->clearRequests();
        const std::exception_ptr failure = failureOf(harness.client.loadModel(id));
        EXPECT_EQ(clientError(failure).errorCase(), VORNClientError::Case::invalidURL);
        EXPECT_EQ(vornDescription(failure), "Invalid URL");
        EXPECT_TRUE(harness.sent().isEmpty());
    }
}

TEST(VORNClientPipeline, QueryValuesArriveExactlyAsGiven)
{
    ClientHarness harness;
    runTask(harness.client.getLogs(200));
    // The query is recorded as name and value pairs in order. A null file name below must give the
    // same single pair, with no empty file parameter.
    EXPECT_EQ(harness.lastSent().value("query").toArray(), (QJsonArray{QJsonArray{"lines", "200"}}));
    runTask(harness.client.getLogs(200, QString()));
    EXPECT_EQ(harness.lastSent().value("query").toArray(), (QJsonArray{QJsonArray{"lines", "200"}}));

    // The outcome is ignored, as only the query sent matters. The value is full of characters with
    // a meaning in a query: & would start a new parameter, + could be read as a space, and the
    // literal %20 has to travel as %2520 to arrive as %20.
    failureOf(harness.client.getLogs(5, QStringLiteral("a b&c=d+e%20f")));
    EXPECT_EQ(harness.lastSent().value("query").toArray(),
              (QJsonArray{QJsonArray{"lines", "5"}, QJsonArray{"file", "a b&c=d+e%20f"}}));
}

TEST(VORNClientPipeline, HostAndPortAreReadAtEachRequest)
{
    ClientHarness harness;
    harness.client.setPort(1);
    EXPECT_TRUE(failureOf(harness.client.listModels()));
    harness.client.setPort(harness.server->port());
    EXPECT_NO_THROW(runTask(harness.client.listModels()));
    // Ports end at 65535. The number is refused as an invalid URL and not cut to 16 bits, where
    // 70000 would turn into 4464.
    harness.client.setPort(70000);
    EXPECT_EQ(clientError(failureOf(harness.client.listModels())).errorCase(), VORNClientError::Case::invalidURL);
}

TEST(AdminAPIPaths, BuildSharedPathsWithEncodedNames)
{
    EXPECT_EQ(AdminAPI::prefillHelperCandidates(), "/admin/api/prefill-helper/candidates");
    EXPECT_EQ(AdminAPI::prefillLending(), "/admin/api/prefill-helper/lending");
    // Equal addresses mean that the path is a shared object returned by reference, not a string
    // built at each call.
    EXPECT_EQ(&AdminAPI::prefillLending(), &AdminAPI::prefillLending());
    EXPECT_EQ(AdminAPI::prefillLendingStop(), "/admin/api/prefill-helper/lending/stop");
    EXPECT_EQ(AdminAPI::accuracyQueueRemove(0), "/admin/api/bench/accuracy/queue/0");
    EXPECT_EQ(AdminAPI::accuracyQueueRemove(12), "/admin/api/bench/accuracy/queue/12");
    EXPECT_EQ(AdminAPI::accuracyQueueRemove(-3), "/admin/api/bench/accuracy/queue/-3");
    EXPECT_EQ(AdminAPI::modelProfile("m", "fast"), "/admin/api/models/m/profiles/fast");
    EXPECT_EQ(AdminAPI::applyModelProfile("m", "fast"), "/admin/api/models/m/profiles/fast/apply");
    EXPECT_EQ(AdminAPI::applyModelTemplate("m", "fast"), "/admin/api/models/m/profile-templates/fast/apply");
    // The two names are treated differently: the slash of the model identifier stays a separator,
    // while in the profile name it becomes %2F and the space %20, so the profile remains one path
    // segment.
    EXPECT_EQ(AdminAPI::modelProfile("org/m", "a/b c"), "/admin/api/models/org/m/profiles/a%2Fb%20c");
}

TEST(VORNClientErrorText, DescribesEachCase)
{
    // An empty body and an absent one differ: the first keeps the colon and the space, the second
    // leaves both out.
    EXPECT_EQ(VORNClientError::http(500, QString()).description(), "HTTP 500: ");
    EXPECT_EQ(VORNClientError::http(500, std::nullopt).description(), "HTTP 500");
    EXPECT_EQ(VORNClientError::http(404, QStringLiteral("{\"detail\":\n\"x\"}")).description(),
              "HTTP 404: {\"detail\":\n\"x\"}");
    EXPECT_EQ(VORNClientError::invalidURL().description(), "Invalid URL");
    EXPECT_EQ(VORNClientError::invalidResponse().description(), "Invalid response from server");
    EXPECT_EQ(vornDescription(VORNClientError::unauthenticated()), "Not authenticated (no API key configured)");
}
