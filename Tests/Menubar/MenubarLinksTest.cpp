/*
 * Checks static helpers of MenubarController without creating a controller: building the server
 * and admin addresses, reading the end of a log, and deciding whether a failed start deserves a
 * hint about file access. The address tests turn a host as written in the settings into one a
 * browser can open. The log tests share a fixture that writes one file into a temporary directory
 * and hands its path to the reader. Helpers that may have no answer return an empty optional, so
 * the tests check for a value before they look at its content.
 */
#include "Menubar/MenubarController.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the address table. A missing key and an empty key are different inputs, but both must
// give an address without a key parameter.
struct LinkCase {
    const char* name;
    const char* host;
    std::optional<const char*> key;
    const char* url;  // empty: no address
};

// GoogleTest finds this by argument lookup and prints the row's name in failure output instead of
// the bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class DashboardAddress : public testing::TestWithParam<LinkCase> {};

TEST_P(DashboardAddress, IsBuiltOnTheConnectableHost)
{
    const LinkCase& c = GetParam();
    const std::optional<QString> key = c.key ? std::optional(QString::fromUtf8(*c.key)) : std::nullopt;
    const auto url = MenubarController::webAdminURL(QString::fromUtf8(c.host), 8000, key,
                                                    QStringLiteral("/admin/dashboard"));
    if (!*c.url) {
        // The streamed text is evaluated only when the expectation fails, which is when url holds
        // a value, so the dereference is never reached on an empty optional.
        EXPECT_FALSE(url) << url->toString().toStdString();
        return;
    }
    ASSERT_TRUE(url);
    // FullyEncoded keeps the percent escapes that the rows spell out. The default formatting would
    // show %20 as a space and no longer match.
    EXPECT_EQ(url->toString(QUrl::FullyEncoded).toStdString(), c.url);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DashboardAddress, testing::Values(
    LinkCase{"wildcard", "0.0.0.0", std::nullopt, "http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard"},
    LinkCase{"localhost", "localhost", std::nullopt, "http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard"},
    LinkCase{"ipv6Wildcard", "::", std::nullopt, "http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard"},
    LinkCase{"commaList", " , 192.168.1.5, 10.0.0.1", std::nullopt,
             "http://192.168.1.5:8000/admin/auto-login?redirect=/admin/dashboard"},
    LinkCase{"bracketedLoopback", "[::1]", std::nullopt, "http://[::1]:8000/admin/auto-login?redirect=/admin/dashboard"},
    LinkCase{"linkLocalZone", "fe80::1%eth0", std::nullopt,
             "http://[fe80::1%25eth0]:8000/admin/auto-login?redirect=/admin/dashboard"},
    LinkCase{"emptyKey", "127.0.0.1", "", "http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard"},
    LinkCase{"keyWithPlus", "127.0.0.1", "a+b", "http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard&key=a%2Bb"},
    LinkCase{"keyWithDelimiters", "127.0.0.1", "k&redirect=/x y",
             "http://127.0.0.1:8000/admin/auto-login?redirect=/admin/dashboard&key=k%26redirect%3D%2Fx%20y"},
    LinkCase{"unparsableHost", "bad host^", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LiveBase, IsTheServerAddressWithoutPath)
{
    EXPECT_EQ(MenubarController::baseURL(QStringLiteral("0.0.0.0"), 8123)->toString(), QStringLiteral("http://127.0.0.1:8123"));
    // A bare IPv6 host gets brackets, otherwise the port 9 could not be told from the last group
    // of the address.
    EXPECT_EQ(MenubarController::baseURL(QStringLiteral("::1"), 9)->toString(), QStringLiteral("http://[::1]:9"));
}

class LogTail : public testing::Test {
protected:
    // Each call replaces the same server.log, so a test must read one content before it writes the
    // next. The file is closed, and its buffer flushed, when the function returns, before the
    // caller opens the path.
    QString write(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("server.log"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(LogTail, ReadsAShortLogWholeAndALongOneFromItsEnd)
{
    const QByteArray shortLog(100, 'a');
    EXPECT_EQ(MenubarController::recentLogTail(write(shortLog), 8192), QString::fromLatin1(shortLog));

    // The last 8192 bytes are exactly the 8191 y and the z. A window that began one byte early
    // would start with x, and one that ended early would lose the z.
    const QByteArray longLog = QByteArray(1 << 20, 'x') + QByteArray(8191, 'y') + 'z';
    const auto tail = MenubarController::recentLogTail(write(longLog), 8192);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->size(), 8192);
    EXPECT_TRUE(tail->startsWith(QLatin1Char('y')) && tail->endsWith(QLatin1Char('z')));

    // A file that cannot be opened gives no value, which is distinct from an empty log.
    EXPECT_FALSE(MenubarController::recentLogTail(m_dir.filePath(QStringLiteral("missing.log")), 8192));
}

TEST_F(LogTail, SkipsACharacterCutByTheWindowButRefusesOtherBadBytes)
{
    // "é" is two bytes; an 8-byte window starts on its second byte.
    const QString cut = *MenubarController::recentLogTail(write("ab\xc3\xa9PermErr"), 7);
    EXPECT_EQ(cut, QStringLiteral("PermErr"));
    // The byte 0xff cannot occur in UTF-8. This log is 8 bytes long and is read from its
    // beginning, so no cut explains the bad byte and the whole tail is refused.
    EXPECT_FALSE(MenubarController::recentLogTail(write("ok \xff bad"), 8192));
}

TEST(AccessHint, NamesPermissionProblemsInMessageOrLog)
{
    // Either source is enough: the second row has the hint from the message alone, the first from
    // the log alone. The third row shows that letter case does not matter, the last that a missing
    // log is accepted.
    const struct {
        const char* message;
        std::optional<const char*> tail;
        bool hint;
    } cases[] = {{"exit 1", "Traceback\nPermissionError: [Errno 13]", true},
                 {"Operation not permitted", std::nullopt, true},
                 {"exit 1", "open(): PERMISSION DENIED", true},
                 {"exit 1", "ModuleNotFoundError", false},
                 {"exit 1", std::nullopt, false}};
    for (const auto& c : cases) {
        const std::optional<QString> tail = c.tail ? std::optional(QString::fromUtf8(*c.tail)) : std::nullopt;
        const auto hint = MenubarController::accessFailureHint(QString::fromUtf8(c.message), tail);
        EXPECT_EQ(hint.has_value(), c.hint) << c.message;
        if (hint) {
            EXPECT_TRUE(hint->contains(QStringLiteral("mounted and readable")));
        }
    }
}

} // namespace
