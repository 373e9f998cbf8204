/*
 * Runs the Keychain calls against a real Secret Service, a gnome-keyring daemon started on a
 * private session bus with its own home directory. The session is built once for the suite, and
 * each test first asserts that it came up, printing the daemon's messages if it did not. The tests
 * write, replace, read and delete through Keychain and count the stored items with secret-tool, a
 * separate program. They share one keyring, so each has to delete what it wrote.
 */
#include "Config/Keychain.h"

#include "Support/PrivateSessionBus.h"
#include "Support/RunTask.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Found by argument lookup, so it lives beside Keychain, not in the anonymous namespace.
void PrintTo(const Keychain::Item& item, std::ostream* os);
// The KWallet tests declare this same function and rely on this definition, so it needs external
// linkage and must exist once in the test program.
void PrintTo(const Keychain::Item& item, std::ostream* os) { *os << item.service.toStdString(); }

namespace {

// A private session bus with its own Secret Service (gnome-keyring, login
// keyring unlocked with a throwaway password) for this test process. The
// whole process talks to it: libsecret and Qt keep their first bus connection.
class SecretServiceSession {
public:
    // Brings the session up in steps: directories, bus, daemon, then the service name. An early
    // return leaves m_ready false, which SetUp() turns into a failure with diagnostics.
    SecretServiceSession()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        // The XDG rules ask for a runtime directory that its owner alone can access, mode 0700.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!m_bus.ready())
            return;

        // The daemon gets a copy of the current environment with the home, data and runtime
        // directories redirected, so it works on a fresh keyring and not on the user's own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted(10000))
            return;
        // The daemon reads the unlock password from standard input up to its end, so the channel
        // has to be closed for start-up to go on.
        m_keyring.write("throwaway-test-password");
        m_keyring.closeWriteChannel();
        // A started process does not yet own its bus name. Requests sent before it is registered
        // could fail, hence the wait of up to 15 seconds.
        m_ready = waitUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        }, std::chrono::seconds(15));
    }

    // Asks the daemon to quit, kills it if it is still running after 5 seconds, and waits again so
    // that the QProcess is not destroyed with a live child.
    ~SecretServiceSession()
    {
        m_keyring.terminate();
        if (!m_keyring.waitForFinished(5000))
            m_keyring.kill();
        m_keyring.waitForFinished(5000);
    }

    bool ready() const { return m_ready; }
    // Reading takes the daemon's error output out of the buffer, so a second call returns only
    // what has arrived since.
    QString diagnostics() { return m_bus.diagnostics() + QString::fromUtf8(m_keyring.readAllStandardError()); }

    // How many items the store holds for an item, counted by the store's own tool.
    int count(const Keychain::Item& item)
    {
        QProcess search;
        search.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                                     QStringLiteral("server"), item.service, QStringLiteral("user"), item.account});
        search.waitForFinished(10000);
        // secret-tool spreads its result over both output channels, so they are joined before
        // counting. Each item found contributes one "secret = " line: two items give 2, none gives
        // 0.
        return QString::fromUtf8(search.readAllStandardError() + search.readAllStandardOutput()).count(QStringLiteral("secret = "));
    }

private:
    // Members are destroyed in reverse order, so the directory and the bus outlive the daemon that
    // uses them.
    QTemporaryDir m_dir;
    PrivateSessionBus m_bus;
    QProcess m_keyring;
    bool m_ready = false;
};

class KeychainTest : public ::testing::TestWithParam<Keychain::Item> {
protected:
    static void SetUpTestSuite() { s_session = std::make_unique<SecretServiceSession>(); }
    static void TearDownTestSuite() { s_session.reset(); }

    void SetUp() override { ASSERT_TRUE(s_session->ready()) << s_session->diagnostics().toStdString(); }

    static inline std::unique_ptr<SecretServiceSession> s_session;
};

TEST_P(KeychainTest, writesReplacesReadsAndDeletes)
{
    const Keychain::Item item = GetParam();
    EXPECT_EQ(runTask(Keychain::read(item)), std::nullopt);

    EXPECT_EQ(runTask(Keychain::write(QStringLiteral("first sécret"), item)), Keychain::WriteResult::stored);
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("first sécret"));

    EXPECT_EQ(runTask(Keychain::write(QStringLiteral("second"), item)), Keychain::WriteResult::stored);
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("second"));
    EXPECT_EQ(s_session->count(item), 1);   // replaced, not added beside

    // An empty value, or one with no UTF-8 form, is refused and the stored one
    // stays; clearing takes delete.
    EXPECT_EQ(runTask(Keychain::write(QString(), item)), Keychain::WriteResult::refused);
    // 0xD800 is a high surrogate with no partner, which cannot be encoded as UTF-8.
    EXPECT_EQ(runTask(Keychain::write(QStringLiteral("ab") + QChar(0xD800), item)), Keychain::WriteResult::refused);
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("second"));

    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));
    EXPECT_EQ(runTask(Keychain::read(item)), std::nullopt);
    EXPECT_EQ(s_session->count(item), 0);
    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));   // already gone
}

TEST_P(KeychainTest, itemsAreKeptApart)
{
    const Keychain::Item item = GetParam();
    // Shares the service and differs in the account alone, so a lookup that ignored the account
    // would return "mine" here.
    const Keychain::Item sameServiceOtherAccount{item.service, QStringLiteral("other")};
    ASSERT_EQ(runTask(Keychain::write(QStringLiteral("mine"), item)), Keychain::WriteResult::stored);
    EXPECT_EQ(runTask(Keychain::read(sameServiceOtherAccount)), std::nullopt);
    // Deleting an item that does not exist succeeds, and the read after it shows that its
    // neighbour was left alone.
    EXPECT_TRUE(runTask(Keychain::deleteItem(sameServiceOtherAccount)));
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("mine"));
    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));
}

INSTANTIATE_TEST_SUITE_P(Items, KeychainTest, ::testing::Values(Keychain::askAIRemoteKey(), Keychain::huggingFaceToken()),
                         [](const auto& info) { return info.index == 0 ? std::string("askAIRemote") : std::string("hfUpload"); });

}
