/*
 * Checks how a typed address or the app's own configuration becomes an AskAIEndpoint, and how that
 * endpoint builds URLs and fetches a model list. The parsing and URL tests compare plain values,
 * while the preferences test needs a real listener on a loopback port. The RemoteModels tests send
 * requests to a DevServer and then inspect what it recorded. The last test puts a redirecting
 * server in front of a second one to see whether the key travels along.
 */
#include "AskAI/AskAIEndpoint.h"
#include "AskAI/AskAIPrefs.h"

#include "Config/AppConfig.h"
#include "Net/DecodingError.h"
#include "Net/VORNClientError.h"
#include "Net/VORNTransportError.h"
#include "RedirectingServer.h"
#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// When usable is false the test returns before it reads scheme, host and port, so refused rows
// fill them with empty strings and 0.
struct AddressCase {
    const char* address;
    bool usable;
    const char* scheme;
    const char* host;
    qint64 port;
};

class ParseRemoteAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(ParseRemoteAddress, GivesSchemeHostAndPort)
{
    const AddressCase& c = GetParam();
    const auto endpoint = AskAIEndpoint::fromRemoteAddress(QString::fromUtf8(c.address), std::nullopt);
    // Comparing presence with the flag catches both a wrong refusal and a wrong acceptance. Past
    // this point an empty endpoint is an expected refusal, and returning early avoids
    // dereferencing it.
    ASSERT_EQ(endpoint.has_value(), c.usable) << c.address;
    if (!endpoint)
        return;
    EXPECT_EQ(endpoint->scheme.toStdString(), c.scheme);
    EXPECT_EQ(endpoint->host.toStdString(), c.host);
    EXPECT_EQ(endpoint->port, c.port);
    EXPECT_TRUE(endpoint->isRemote);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseRemoteAddress,
    testing::Values(AddressCase{"192.168.1.20", true, "http", "192.168.1.20", 8000},
                    AddressCase{"https://192.168.1.20", true, "https", "192.168.1.20", 443},
                    AddressCase{"  192.168.1.20:9000\n", true, "http", "192.168.1.20", 9000},
                    AddressCase{"HTTPS://Studio.local", true, "https", "Studio.local", 443},
                    AddressCase{"http://192.168.1.20/", true, "http", "192.168.1.20", 8000},
                    AddressCase{"http://[::1]:8080", true, "http", "::1", 8080},
                    AddressCase{"http://user@host:81/?q=1#f", true, "http", "host", 81},
                    AddressCase{"http://192.168.1.20/v1", false, "", "", 0},
                    AddressCase{"ftp://192.168.1.20", false, "", "", 0},
                    AddressCase{"http://", false, "", "", 0},
                    AddressCase{"   ", false, "", "", 0},
                    AddressCase{"", false, "", "", 0}));

TEST(AskAIEndpoint, KeysAreTrimmedAndBlankKeysAbsent)
{
    EXPECT_EQ(AskAIEndpoint::fromRemoteAddress(QStringLiteral("h"), QStringLiteral("  k1 \n"))->apiKey, QStringLiteral("k1"));
    // A key of blanks must end up as nullopt and not as an empty string, so that it counts as no
    // key at all.
    EXPECT_EQ(AskAIEndpoint::fromRemoteAddress(QStringLiteral("h"), QStringLiteral("   "))->apiKey, std::nullopt);
    EXPECT_EQ(AskAIEndpoint::fromRemoteAddress(QStringLiteral("h"), std::nullopt)->apiKey, std::nullopt);
}

TEST(AskAIEndpoint, AddressesOfPaths)
{
    // The host is held without brackets, so the URL builder has to add them back for IPv6. The
    // path here lacks its leading slash and must still give "/v1/models/status".
    const AskAIEndpoint v6{QStringLiteral("http"), QStringLiteral("::1"), 8080, std::nullopt, true};
    EXPECT_EQ(v6.httpURL(QStringLiteral("v1/models/status"))->toString(), QStringLiteral("http://[::1]:8080/v1/models/status"));
    const AskAIEndpoint zoned{QStringLiteral("http"), QStringLiteral("fe80::1%en0"), 8000, std::nullopt, true};
    // The "%" before the zone name has to become "%25" in a URL. The fully encoded form is
    // compared so that this escape is visible in the string.
    EXPECT_EQ(zoned.httpURL(QStringLiteral("/v1/chat/completions"))->toString(QUrl::FullyEncoded),
              QStringLiteral("http://[fe80::1%25en0]:8000/v1/chat/completions"));
    const AskAIEndpoint secure{QStringLiteral("https"), QStringLiteral("studio.local"), 443, std::nullopt, true};
    // An empty path adds no trailing slash, and the port is written out even though 443 is the
    // default for https.
    EXPECT_EQ(secure.httpURL(QString())->toString(), QStringLiteral("https://studio.local:443"));
    EXPECT_EQ(secure.webSocketURL(QStringLiteral("/v1/realtime"), {})->toString(), QStringLiteral("wss://studio.local:443/v1/realtime"));
    const AskAIEndpoint plain{QStringLiteral("http"), QStringLiteral("127.0.0.1"), 8000, std::nullopt, false};
    // https maps to wss and http to ws. Query values are escaped: a bare "&" in "a b&c" would end
    // the model value and begin another parameter, so it must turn into "%26".
    EXPECT_EQ(plain.webSocketURL(QStringLiteral("/v1/realtime"), {{QStringLiteral("model"), QStringLiteral("a b&c")}})
                  ->toString(QUrl::FullyEncoded),
              QStringLiteral("ws://127.0.0.1:8000/v1/realtime?model=a%20b%26c"));
    EXPECT_EQ(zoned.webSocketURL(QStringLiteral("/v1/realtime"), {})->toString(QUrl::FullyEncoded),
              QStringLiteral("ws://[fe80::1%25en0]:8000/v1/realtime"));
}

TEST(AskAIEndpoint, ThePreferencesSelectTheServer)
{
    AppConfig config;
    config.port = freeLoopbackPort();
    config.apiKey = QStringLiteral(" key ");
    AskAIPrefs prefs;
    config.bindAddress = QStringLiteral("127.0.0.1");
    // This has to run before the server below starts listening, because the local key is handed
    // out only when something holds the port.
    EXPECT_EQ(prefs.endpoint(config, std::nullopt)->apiKey, std::nullopt) << "nobody listens to take the key";
    QTcpServer server;  // this user's server on the port
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, quint16(config.port)));
    for (const char* bind : {"0.0.0.0", "localhost", "::", "", " 127.0.0.1 , 10.0.0.2"}) {
        config.bindAddress = QString::fromUtf8(bind);
        // In local mode the key argument is ignored and the configured key is used as it stands,
        // blanks included: " key " stays " key ", unlike a remote key, which is trimmed.
        EXPECT_EQ(prefs.endpoint(config, QStringLiteral("ignored")),
                  (AskAIEndpoint{QStringLiteral("http"), QStringLiteral("127.0.0.1"), config.port, QStringLiteral(" key "), false}))
            << bind;
    }
    // The first entry of the list wins even when a loopback address follows it, and its brackets
    // are removed.
    config.bindAddress = QStringLiteral("[fd00::5],127.0.0.1");
    EXPECT_EQ(prefs.endpoint(config, std::nullopt)->host, QStringLiteral("fd00::5"));

    prefs.serverMode = AskAIServerMode::remote;
    prefs.remoteAddress = QStringLiteral("https://studio.local:8443");
    EXPECT_EQ(prefs.endpoint(config, QStringLiteral("remote-key")),
              (AskAIEndpoint{QStringLiteral("https"), QStringLiteral("studio.local"), 8443, QStringLiteral("remote-key"), true}));
    // An unusable remote address gives no endpoint; it does not fall back to the local server,
    // although that one is still listening.
    prefs.remoteAddress = QStringLiteral("http://studio.local/v1");
    EXPECT_EQ(prefs.endpoint(config, std::nullopt), std::nullopt);
}

// A remote server's model list, against the development server.
class RemoteModels : public testing::Test {
protected:
    static DevServer::Options withModel()
    {
        DevServer::Options options{.apiKey = QStringLiteral("remote-secret")};
        return options;
    }

    // GoogleTest builds a new fixture object for each test, so faults and recorded requests do not
    // carry over from one test to the next.
    DevServer server{withModel()};

    void SetUp() override
    {
        // The folder name "tiny-llm" is what the list later reports as the model's id.
        TestFiles::writeText(server.basePath() + QStringLiteral("/models/tiny-llm/config.json"), R"({"model_type": "llama"})");
    }

    AskAIEndpoint endpoint(std::optional<QString> key) const
    {
        // The address has no scheme, so it is parsed as http. The result is dereferenced
        // unchecked, which relies on host:port being accepted.
        return *AskAIEndpoint::fromRemoteAddress(QStringLiteral("127.0.0.1:%1").arg(server.port()), std::move(key));
    }

    // Runs the request and returns a copy of the expected error so the caller can look at its
    // fields. An error of another type is not caught here and fails the test.
    template<class Error>
    static Error failure(const AskAIEndpoint& endpoint)
    {
        try {
            runTask(endpoint.remoteModels());
        } catch (const Error& error) {
            return error;
        }
        // Stands outside the try block, so it cannot be mistaken for the expected error even if
        // Error were a type that matches it.
        throw std::runtime_error("the model list did not fail as expected");
    }
};

TEST_F(RemoteModels, ListsTheModelsWithTheKeyAsBearerToken)
{
    const QList<ModelDTO> models = runTask(endpoint(QStringLiteral("remote-secret")).remoteModels());
    ASSERT_EQ(models.size(), 1);
    EXPECT_EQ(models.first().id, QStringLiteral("tiny-llm"));
    // The request just made is the last one recorded. Header names are looked up in lower case.
    const QJsonObject sent = server.requests().last().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("path")).toString(), QStringLiteral("/v1/models/status"));
    EXPECT_EQ(sent.value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")).toString(),
              QStringLiteral("Bearer remote-secret"));
}

TEST_F(RemoteModels, TellsAMissingKeyFromARefusedOne)
{
    // Without a key the refusal is reported as unauthenticated, and no authorization header may be
    // sent, not even an empty one. With a wrong key the same endpoint reports a plain http error
    // that keeps status 401 and the server's body.
    EXPECT_EQ(failure<VORNClientError>(endpoint(std::nullopt)).errorCase(), VORNClientError::Case::unauthenticated);
    EXPECT_FALSE(server.requests().last().toObject().value(QStringLiteral("headers")).toObject().contains(
        QStringLiteral("authorization")));
    const VORNClientError refused = failure<VORNClientError>(endpoint(QStringLiteral("wrong")));
    EXPECT_EQ(refused.errorCase(), VORNClientError::Case::http);
    EXPECT_EQ(refused.status(), 401);
    EXPECT_EQ(refused.body(), QStringLiteral("{\"detail\": \"Invalid or missing API key\"}"));
}

TEST_F(RemoteModels, FailedAndUnreadableAnswers)
{
    // The fault is keyed by method and path and replaces the server's answer to that request. The
    // description joins status and body text: "HTTP 500: model switch in progress".
    server.setFaults({{"GET /v1/models/status", QJsonObject{{"status", 500}, {"text", "model switch in progress"}}}});
    const VORNClientError failed = failure<VORNClientError>(endpoint(QStringLiteral("remote-secret")));
    EXPECT_EQ(failed.status(), 500);
    EXPECT_EQ(failed.description(), QStringLiteral("HTTP 500: model switch in progress"));

    server.setFaults({{"GET /v1/models/status", QJsonObject{{"status", 200}, {"text", "not json"}}}});
    // The returned error is dropped because its type is the check: a 200 with an unreadable body
    // must raise DecodingError, and anything else makes failure throw.
    failure<DecodingError>(endpoint(QStringLiteral("remote-secret")));
}

}

TEST(AskAIEndpoint, TheKeyIsNotSentWhereARedirectLeads)
{
    RedirectingServer servers;
    const AskAIEndpoint endpoint =
        *AskAIEndpoint::fromRemoteAddress(QStringLiteral("127.0.0.1:%1").arg(servers.port()), QStringLiteral("remote-secret"));
    try {
        runTask(endpoint.remoteModels());
        // A non-fatal failure lets the test go on, so the key check at the end still runs if the
        // redirect was followed.
        ADD_FAILURE() << "the connection test passed through a redirect to another server";
    } catch (const VORNTransportError& error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("localhost:%1").arg(servers.targetPort()))) << error.what();
        EXPECT_TRUE(error.description().contains(QStringLiteral("redirect"))) << error.what();
    }
    for (const QByteArray& head : servers.reached)
        EXPECT_FALSE(head.contains("remote-secret")) << head.toStdString();
}
