#include "Config/Keychain.h"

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
void PrintTo(const Keychain::Item& item, std::ostream* os) { *os << item.service.toStdString(); }

namespace {

// A private session bus with its own Secret Service (gnome-keyring, login
// keyring unlocked with a throwaway password) for this test process. The
// whole process talks to it: libsecret and Qt keep their first bus connection.
class SecretServiceSession {
public:
    SecretServiceSession()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(10000) || !waitForLine(m_bus))
            return;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted(10000))
            return;
        m_keyring.write("throwaway-test-password");
        m_keyring.closeWriteChannel();
        m_ready = waitUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        }, std::chrono::seconds(15));
    }

    ~SecretServiceSession()
    {
        for (QProcess* process : {&m_keyring, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    bool ready() const { return m_ready; }
    QString diagnostics() { return QString::fromUtf8(m_bus.readAllStandardError() + m_keyring.readAllStandardError()); }

    // How many items the store holds for an item, counted by the store's own tool.
    int count(const Keychain::Item& item)
    {
        QProcess search;
        search.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                                     QStringLiteral("server"), item.service, QStringLiteral("user"), item.account});
        search.waitForFinished(10000);
        return QString::fromUtf8(search.readAllStandardError() + search.readAllStandardOutput()).count(QStringLiteral("secret = "));
    }

private:
    static bool waitForLine(QProcess& process)
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return false;
        return true;
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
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

    EXPECT_TRUE(runTask(Keychain::write(QStringLiteral("first sécret"), item)));
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("first sécret"));

    EXPECT_TRUE(runTask(Keychain::write(QStringLiteral("second"), item)));
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("second"));
    EXPECT_EQ(s_session->count(item), 1);   // replaced, not added beside

    // An empty value is refused and the stored one stays; clearing takes delete.
    EXPECT_FALSE(runTask(Keychain::write(QString(), item)));
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("second"));

    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));
    EXPECT_EQ(runTask(Keychain::read(item)), std::nullopt);
    EXPECT_EQ(s_session->count(item), 0);
    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));   // already gone
}

TEST_P(KeychainTest, itemsAreKeptApart)
{
    const Keychain::Item item = GetParam();
    const Keychain::Item sameServiceOtherAccount{item.service, QStringLiteral("other")};
    ASSERT_TRUE(runTask(Keychain::write(QStringLiteral("mine"), item)));
    EXPECT_EQ(runTask(Keychain::read(sameServiceOtherAccount)), std::nullopt);
    EXPECT_TRUE(runTask(Keychain::deleteItem(sameServiceOtherAccount)));
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("mine"));
    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));
}

INSTANTIATE_TEST_SUITE_P(Items, KeychainTest, ::testing::Values(Keychain::askAIRemoteKey(), Keychain::huggingFaceToken()),
                         [](const auto& info) { return info.index == 0 ? std::string("askAIRemote") : std::string("hfUpload"); });

}
