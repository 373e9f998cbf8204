#include "Config/KWalletClient.h"
#include "Config/Keychain.h"

#include "Support/RunTask.h"
#include "Support/StandInKWallet.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

#include <memory>

// Keychain::Item's PrintTo is KeychainTest.cpp's.
void PrintTo(const Keychain::Item& item, std::ostream* os);

namespace {

// A Plasma 5 session whose wallet service is a stand-in on a private bus.
class KeychainKWalletTest : public ::testing::TestWithParam<Keychain::Item> {
protected:
    // Runs once for the suite. The session variables are set before the wallet and before any
    // Keychain call, so the first request already sees a Plasma 5 session.
    static void SetUpTestSuite()
    {
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        qputenv("KDE_SESSION_VERSION", "5");
        s_wallet = std::make_unique<StandInKWallet>();
    }
    static void TearDownTestSuite() { s_wallet.reset(); }

    void SetUp() override { ASSERT_TRUE(s_wallet->ready()); }

    // Every call since the first `from` names the application.
    static void expectEveryCallNamesVorn(qsizetype from = 0)
    {
        // Skips the calls recorded before the given position. With 3 earlier calls and from = 3,
        // checking starts at the fourth.
        const QStringList ids = s_wallet->applicationIds().mid(from);
        // Without this an empty list would pass, since the loop below would have nothing to check.
        EXPECT_FALSE(ids.isEmpty());
        for (const QString& id : ids)
            EXPECT_EQ(id.toStdString(), "Vorn");
    }

    static inline std::unique_ptr<StandInKWallet> s_wallet;
};

// Runs a keychain library job to its end.
QKeychain::Error runLibraryJob(QKeychain::Job& job, const Keychain::Item& item)
{
    // The callers keep their jobs on the stack, so the library must not delete them when they
    // finish. The job is also still read after its end, for its error and text.
    job.setAutoDelete(false);
    // With no plain-text fallback, a wallet that cannot be used shows up as an error and not as a
    // value stored elsewhere.
    job.setInsecureFallback(false);
    job.setKey(item.account);
    return runTask([&job]() -> QCoro::Task<QKeychain::Error> {
        // The wait is set up before start(), so the finished signal cannot slip by before anything
        // listens.
        auto finished = qCoro(&job, &QKeychain::Job::finished);
        job.start();
        co_await std::move(finished);
        co_return job.error();
    }());
}

TEST_P(KeychainKWalletTest, writesReadsAndDeletesNamingTheApplication)
{
    const Keychain::Item item = GetParam();
    // Relies on the item being absent at the start, which holds because the tests sharing this
    // wallet delete their entries.
    EXPECT_EQ(runTask(Keychain::read(item)), std::nullopt);

    EXPECT_EQ(runTask(Keychain::write(QStringLiteral("first sécret"), item)), Keychain::WriteResult::stored);
    // Looks into the wallet itself: the service names the folder and the account names the entry.
    // The accented letter shows that text outside ASCII arrives unchanged.
    EXPECT_EQ(s_wallet->entry(item.service, item.account), QStringLiteral("first sécret"));
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("first sécret"));
    EXPECT_EQ(runTask(Keychain::write(QStringLiteral("second"), item, Keychain::promptDeadline)), Keychain::WriteResult::stored);
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("second"));

    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));
    EXPECT_EQ(runTask(Keychain::read(item)), std::nullopt);
    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));   // already gone
    expectEveryCallNamesVorn();
}

// A wallet that will not open (its prompt cancelled) stores nothing, reads as
// no key, and cannot tell that an item is gone.
TEST_P(KeychainKWalletTest, aRefusedWalletFailsEveryRequest)
{
    const Keychain::Item item = GetParam();
    // A value stored while the wallet still opens gives the refused requests something they could
    // damage.
    ASSERT_EQ(runTask(Keychain::write(QStringLiteral("kept"), item)), Keychain::WriteResult::stored);
    s_wallet->setRefuseOpen(true);
    EXPECT_EQ(runTask(Keychain::write(QStringLiteral("new"), item, Keychain::promptDeadline)), Keychain::WriteResult::refused);
    EXPECT_EQ(runTask(Keychain::read(item)), std::nullopt);
    EXPECT_FALSE(runTask(Keychain::deleteItem(item)));
    s_wallet->setRefuseOpen(false);
    // The earlier value is still there, so neither the refused write nor the refused delete
    // touched it.
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("kept"));
    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));
    expectEveryCallNamesVorn();
}

// A key the keychain library stored before reads back, and the library reads
// what the application stores: both keep it in the same wallet, folder and entry.
TEST_P(KeychainKWalletTest, sharesEntriesWithTheKeychainLibrary)
{
    const Keychain::Item item = GetParam();
    QKeychain::WritePasswordJob stored(item.service);
    stored.setTextData(QStringLiteral("saved before"));
    ASSERT_EQ(runLibraryJob(stored, item), QKeychain::NoError) << stored.errorString().toStdString();
    ASSERT_EQ(s_wallet->entry(item.service, item.account), QStringLiteral("saved before"));
    // The library's own calls are in the same record. Remembering the count here limits the name
    // check to the calls made by Keychain.
    const qsizetype libraryCalls = s_wallet->applicationIds().size();
    EXPECT_EQ(runTask(Keychain::read(item)), QStringLiteral("saved before"));
    ASSERT_EQ(runTask(Keychain::write(QStringLiteral("saved now"), item)), Keychain::WriteResult::stored);
    // Has to come before the next library job, whose calls would otherwise be part of the checked
    // range.
    expectEveryCallNamesVorn(libraryCalls);

    QKeychain::ReadPasswordJob read(item.service);
    ASSERT_EQ(runLibraryJob(read, item), QKeychain::NoError);
    EXPECT_EQ(read.textData(), QStringLiteral("saved now"));
    EXPECT_TRUE(runTask(Keychain::deleteItem(item)));
}

// The names go by position, so they have to follow the order of the values: index 0 is askAIRemote
// and the other is hfUpload.
INSTANTIATE_TEST_SUITE_P(Items, KeychainKWalletTest, ::testing::Values(Keychain::askAIRemoteKey(), Keychain::huggingFaceToken()),
                         [](const auto& info) { return info.index == 0 ? std::string("askAIRemote") : std::string("hfUpload"); });

// Which sessions count as Plasma 5, the keychain library's own reading of the
// environment: only there is the wallet asked directly.
struct SessionCase {
    const char* name;
    QList<std::pair<QString, QString>> variables;
    bool plasma;
};

class PlasmaSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PlasmaSessionTest, isToldFromTheEnvironment)
{
    // Starts empty and not from the system environment, so the desktop that runs the tests has no
    // influence.
    QProcessEnvironment environment;
    for (const auto& [name, value] : GetParam().variables)
        environment.insert(name, value);
    EXPECT_EQ(KWalletClient::isPlasmaSession(environment), GetParam().plasma);
}

const QString desktop = QStringLiteral("XDG_CURRENT_DESKTOP");
const QString version = QStringLiteral("KDE_SESSION_VERSION");
const QString full = QStringLiteral("KDE_FULL_SESSION");
const QString session = QStringLiteral("DESKTOP_SESSION");

// A session counts when the version is 5 and either the desktop is exactly KDE or KDE_FULL_SESSION
// is not empty. Another known desktop overrides the full-session variable: GNOME with it set is
// refused, while the unrecognised X-Cinnamon is accepted. A list such as KDE:GNOME is not split,
// so it does not match.
INSTANTIATE_TEST_SUITE_P(Sessions, PlasmaSessionTest, ::testing::Values(
    SessionCase{"kde5", {{desktop, "KDE"}, {version, "5"}}, true},
    SessionCase{"fullSession5", {{full, "true"}, {version, "5"}}, true},
    SessionCase{"fullSessionUnknownDesktop5", {{desktop, "X-Cinnamon"}, {full, "true"}, {version, "5"}}, true},
    SessionCase{"nothing", {}, false},
    SessionCase{"kdeWithoutVersion", {{desktop, "KDE"}}, false},
    SessionCase{"fullSessionWithoutVersion", {{desktop, "KDE"}, {full, "true"}}, false},
    SessionCase{"kde4", {{desktop, "KDE"}, {version, "4"}}, false},
    SessionCase{"kde6", {{desktop, "KDE"}, {version, "6"}}, false},
    SessionCase{"versionAlone", {{version, "5"}}, false},
    SessionCase{"emptyFullSession", {{full, ""}, {version, "5"}}, false},
    SessionCase{"gnome", {{desktop, "GNOME"}, {full, "true"}, {version, "5"}}, false},
    SessionCase{"xfce", {{desktop, "XFCE"}, {version, "5"}}, false},
    SessionCase{"gnomeSession", {{session, "gnome"}, {full, "true"}, {version, "5"}}, false},
    SessionCase{"kdeInAList", {{desktop, "KDE:GNOME"}, {version, "5"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}
