// A listener that took the server's port before Vorn: when its socket is
// another user's, no sender of the key (the tray's status poll and its admin
// login, the admin client with its login, Ask AI's chat on this machine's
// server) lets it reach that listener, the conflict alert says who holds the
// port, and what the admin client's refusal tells the user is what happened;
// a listener of this user still gets the key as before.
#include "AskAI/AskAIEndpoint.h"
#include "AskAI/AskAIPrefs.h"
#include "AskAI/ChatCompletionClient.h"
#include "Menubar/MenubarController.h"
#include "MenubarTestDoubles.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Support/FreePort.h"
#include "Support/RecordingListener.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QJsonDocument>
#include <QNetworkCookieJar>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace std::chrono_literals;

const QString kKey = QStringLiteral("listener-test-key-81");

struct ListenerCase {
    const char* name;
    std::optional<QString> user;  // none: this test's own user
    bool getsKey;
    const char* alertStart;
    // What the admin client's call says (%1: the port); none: it is answered.
    std::optional<QString> refusal;
};

const ListenerCase kCases[] = {
    {"AnotherUser", QStringLiteral("nobody"), false, "Another user of this computer holds port ",
     QStringLiteral("Port %1 is held by another user of this computer. Vorn does not send it your API key.")},
    {"ThisUser", std::nullopt, true, "Another process (", std::nullopt},
};

// Runs a task to its end; its failure is what the listener answered, not the
// test's: the failure's text, or none.
template<class Task>
std::optional<QString> settle(Task task)
{
    try {
        runTask(std::move(task), 30s);
    } catch (const std::exception& error) {
        return vornDescription(error);
    }
    return std::nullopt;
}

QCoro::Task<> askOnce(AskAIEndpoint endpoint)
{
    ChatCompletionClient client(*endpoint.httpURL(QStringLiteral("/v1/chat/completions")), endpoint.apiKey);
    ChatCompletionBody body;
    body.model = QStringLiteral("any");
    body.messages = {{ChatMessage::Role::user, QStringLiteral("hello"), {}, {}, std::nullopt}};
    auto stream = client.stream(std::move(body));
    auto starting = stream.begin();
    auto it = co_await starting;
    while (it != stream.end()) {
        auto advancing = ++it;
        co_await advancing;
    }
}

qsizetype countTo(const QList<QJsonObject>& requests, const QString& method, const QString& path)
{
    return std::count_if(requests.begin(), requests.end(), [&](const QJsonObject& request) {
        return request.value(QStringLiteral("method")).toString() == method
               && request.value(QStringLiteral("path")).toString().startsWith(path);
    });
}

void PrintTo(const ListenerCase& row, std::ostream* out) { *out << row.name; }

class OtherUsersListener : public testing::TestWithParam<ListenerCase> {};

}

TEST_P(OtherUsersListener, GetsTheKeyOnlyWhenItIsThisUsers)
{
    const ListenerCase& row = GetParam();
    if (row.user && !RecordingListener::canRunAsAnotherUser())
        GTEST_SKIP() << "running a listener as another user needs root and setpriv";
    TempHome home;
    const QString base = home.file(QStringLiteral("base"));
    const int port = freeLoopbackPort();
    const QJsonObject settings{{"server", QJsonObject{{"host", "127.0.0.1"}, {"port", port}}},
                               {"auth", QJsonObject{{"api_key", kKey}}}};
    TestFiles::writeText(base + QStringLiteral("/settings.json"), QJsonDocument(settings).toJson());
    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    RecordingListener listener(port, row.user);
    ASSERT_TRUE(listener.isListening());

    const AppConfig config = AppConfig::load();
    ASSERT_EQ(config.apiKey, kKey);
    ServerProcess server(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), config.bindAddress, config.port, base);
    VORNClient client(QStringLiteral("127.0.0.1"), port, config.apiKey);
    QNetworkCookieJar cookies;
    RecordingDesktop desktop;
    AnsweringAlerts alerts;
    MenubarController tray(&server, config, std::nullopt, &client, &cookies, MenubarController::Callbacks{}, &desktop,
                           &alerts);
    tray.trigger(QStringLiteral("start"));
    ASSERT_TRUE(waitUntil([&] { return !alerts.conflicts.isEmpty(); }, 20s));

    // Two status polls: the first one's all-time read (and its login) is over by the second.
    EXPECT_TRUE(waitUntil([&] { return countTo(listener.requests(), "GET", "/api/status") >= 2; }, 20s));
    EXPECT_GE(countTo(listener.requests(), "GET", "/admin/api/stats"), 1);
    const std::optional<QString> listing = settle(client.listModels());
    settle(client.setupApiKey(kKey, kKey));
    settle(askOnce(*AskAIPrefs().endpoint(AppConfig::load(), std::nullopt)));

    const QList<QJsonObject> seen = listener.requests();
    const QList<QJsonObject> holding = listener.requestsHolding(kKey);
    if (row.getsKey) {
        EXPECT_GE(countTo(holding, "GET", "/api/status"), 2);
        EXPECT_GE(countTo(holding, "POST", "/admin/api/login"), 2);  // the tray's and the client's
        EXPECT_EQ(countTo(holding, "POST", "/admin/api/setup-api-key") + countTo(holding, "POST", "/admin/api/login"),
                  countTo(seen, "POST", "/admin/api/setup-api-key") + countTo(seen, "POST", "/admin/api/login"));
        EXPECT_EQ(countTo(holding, "POST", "/v1/chat/completions"), 1);
    } else {
        EXPECT_TRUE(holding.isEmpty()) << QJsonDocument(holding.value(0)).toJson().toStdString();
        EXPECT_EQ(countTo(seen, "POST", "/admin/api/login"), 0);
        // The tray's poll still reaches it, without the key: the refusal
        // claims no more than that.
        EXPECT_GE(countTo(seen, "GET", "/api/status"), 2);
    }
    if (row.refusal) {
        EXPECT_EQ(listing.value_or(QString()).toStdString(), row.refusal->arg(port).toStdString())
            << "the refusal says what Vorn does";
    }
    ASSERT_EQ(alerts.conflicts.size(), 1);
    EXPECT_TRUE(alerts.conflicts[0].text.startsWith(QLatin1String(row.alertStart))) << alerts.conflicts[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Listeners, OtherUsersListener, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ListenerCase>& info) { return std::string(info.param.name); });
