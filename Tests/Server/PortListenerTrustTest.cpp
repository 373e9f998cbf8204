// Whose listener holds a port, read from the kernel's socket tables: the rows
// that decide (listening sockets on the port, IPv4 and IPv6) and those that do
// not (other ports, connections, a malformed line), and the live tables
// against real listeners of this user and of another.
#include "Server/PortListenerTrust.h"

#include "Support/FreePort.h"
#include "Support/RecordingListener.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Listener = PortListenerTrust::Listener;

constexpr uid_t kSelf = 1000;

const QByteArray kHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// One socket line: local address, state, uid.
QByteArray line(const char* local, const char* state, uid_t uid)
{
    return QByteArrayLiteral("   0: ") + local + " 00000000:0000 " + state
           + " 00000000:00000000 00:00000000 00000000 " + QByteArray::number(uid) + "        0 4242 1 0 100 0 0 10 0\n";
}

struct TableCase {
    const char* name;
    QByteArray table;
    Listener expected;
};

const TableCase kTables[] = {
    {"EmptyTable", kHeader, Listener::nobody},
    {"ThisUserOnLoopback", kHeader + line("0100007F:1F40", "0A", kSelf), Listener::thisUser},
    {"AnotherUserOnLoopback", kHeader + line("0100007F:1F40", "0A", 65534), Listener::otherUser},
    {"AnotherUserOnEveryAddress", kHeader + line("00000000:1F40", "0A", 0), Listener::otherUser},
    {"AnotherUserOnIPv6",
     kHeader + line("00000000000000000000000001000000:1F40", "0A", 65534), Listener::otherUser},
    {"ThisUserAndAnotherShareThePort",
     kHeader + line("0100007F:1F40", "0A", kSelf) + line("00000000000000000000000000000000:1F40", "0A", 65534),
     Listener::otherUser},
    // Not the port, or not listening: a connection to the port, or from it.
    {"AnotherUserOnAnotherPort", kHeader + line("0100007F:1F41", "0A", 65534), Listener::nobody},
    {"AnotherUsersConnection", kHeader + line("0100007F:1F40", "01", 65534), Listener::nobody},
    {"ThisUserBesideAnotherUsersConnection",
     kHeader + line("0100007F:1F40", "06", 65534) + line("0100007F:1F40", "0A", kSelf), Listener::thisUser},
    {"CutLine", kHeader + "   0: 0100007F:1F40 00000000:0000 0A\n", Listener::nobody},
};

void PrintTo(const TableCase& row, std::ostream* out) { *out << row.name; }

class SocketTable : public testing::TestWithParam<TableCase> {};

}

TEST_P(SocketTable, NamesTheOwnerOfThePortsListener)
{
    EXPECT_EQ(PortListenerTrust::listenerIn(GetParam().table, 8000, kSelf), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SocketTable, testing::ValuesIn(kTables),
                         [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(PortListenerTrust, JudgesTheLiveListenerOncePerDecision)
{
    const int port = freeLoopbackPort();
    EXPECT_EQ(PortListenerTrust::decide(port), Listener::nobody);
    EXPECT_FALSE(PortListenerTrust::mayReceiveKey(port));  // nobody to send it to
    {
        QTcpServer mine;
        ASSERT_TRUE(mine.listen(QHostAddress::LocalHost, quint16(port)));
        EXPECT_FALSE(PortListenerTrust::mayReceiveKey(port)) << "a verdict stands until it is decided again";
        PortListenerTrust::refresh(port);
        EXPECT_TRUE(PortListenerTrust::mayReceiveKey(port));
        EXPECT_FALSE(PortListenerTrust::isHeldByOtherUser(port));
    }
    if (!RecordingListener::canRunAsAnotherUser())
        GTEST_SKIP() << "running a listener as another user needs root and setpriv";
    RecordingListener theirs(port, QStringLiteral("nobody"));
    ASSERT_TRUE(theirs.isListening());
    PortListenerTrust::refresh(port);
    EXPECT_TRUE(PortListenerTrust::mayReceiveKey(port)) << "a listener's verdict stands through a refresh";
    PortListenerTrust::forget(port);
    EXPECT_FALSE(PortListenerTrust::mayReceiveKey(port));
    EXPECT_TRUE(PortListenerTrust::isHeldByOtherUser(port));
    EXPECT_EQ(PortListenerTrust::decide(port), Listener::otherUser);
}
