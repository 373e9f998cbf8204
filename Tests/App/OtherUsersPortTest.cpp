// The built application started with a key on a port another program took
// first: the tray's status polls reach that listener, with the key only when
// the listener is this user's.
#include "AppShellHarness.h"

#include "Support/RecordingListener.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Occupies the application's port with a recording listener, starts the application with a key in
// its settings, and looks for that key in the recorded requests. The two rows differ in the user
// the listener runs as, which decides whether the key may appear. The settings and the listener
// have to be in place before Vorn starts.
const QString kKey = QStringLiteral("held-port-key-81");

struct HolderCase {
    const char* name;
    std::optional<QString> user;  // none: this test's own user
    bool getsKey;
};

const HolderCase kHolders[] = {
    {"AnotherUser", QStringLiteral("nobody"), false},
    {"ThisUser", std::nullopt, true},
};

qsizetype statusPolls(const QList<QJsonObject>& requests)
{
    return std::count_if(requests.begin(), requests.end(), [](const QJsonObject& request) {
        return request.value(QStringLiteral("path")).toString() == QLatin1String("/api/status");
    });
}

void PrintTo(const HolderCase& row, std::ostream* out) { *out << row.name; }

class HeldPort : public testing::TestWithParam<HolderCase> {};

}

TEST_P(HeldPort, TheKeyReachesOnlyAListenerOfThisUser)
{
    const HolderCase& row = GetParam();
    // Only the row that names a user can be skipped; the row for this test's own user runs
    // everywhere.
    if (row.user && !RecordingListener::canRunAsAnotherUser())
        GTEST_SKIP() << "running a listener as another user needs root and setpriv";
    ShellHome home;
    const QJsonObject server{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), home.port}};
    AtomicFile::write(home.settings(),
                      QJsonDocument(QJsonObject{{QStringLiteral("server"), server},
                                                {QStringLiteral("auth"), QJsonObject{{QStringLiteral("api_key"), kKey}}}})
                          .toJson());
    RecordingListener listener(home.port, row.user);
    ASSERT_TRUE(listener.isListening());

    Vorn vorn;
    // Waits for three polls, so a missing key is judged on repeated requests and not on the first
    // one alone.
    ASSERT_TRUE(waitUntil([&] { return statusPolls(listener.requests()) >= 3; }, 30s)) << vorn.log().toStdString();
    EXPECT_EQ(stateOf(cli(QStringLiteral("status"))), QStringLiteral("failed"));
    // The requests that contain the key: at least three status polls for this user's listener,
    // none of any path for another user's.
    const QList<QJsonObject> holding = listener.requestsHolding(kKey);
    if (row.getsKey)
        EXPECT_GE(statusPolls(holding), 3);
    else
        EXPECT_TRUE(holding.isEmpty()) << QJsonDocument(holding.value(0)).toJson().toStdString();
    // 143 is 128 + 15, the shell's convention for an end by SIGTERM.
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldPort, testing::ValuesIn(kHolders),
                         [](const testing::TestParamInfo<HolderCase>& info) { return std::string(info.param.name); });
