// The Ask AI settings against a secret store on a private session bus: the
// remote key is asked for only once "Another server" is chosen. On a desktop
// with no keyring yet, any read makes the desktop create one, with its
// wizard or password prompt, for a mode that needs no key.
#include "AskAI/AskAIControllerFixture.h"

#include "AppView/Screens/AskAISettings/AskAIScreen.h"
#include "AppView/Screens/AskAISettings/AskAIServerSection.h"
#include "AppView/ViewModels/AskAISettings/AskAIServerSectionVM.h"
#include "Config/Keychain.h"
#include "Support/FakeTalkAI.h"
#include "Support/RunTask.h"
#include "Support/StandInKWallet.h"
#include "Support/StandInSecretService.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString kRemoteKey = Keychain::askAIRemoteKey().service;

struct ModeCase {
    const char* name;
    AskAIServerMode savedMode;
    bool keyReadOnOpening;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class AskAIRemoteKeyRead : public testing::TestWithParam<ModeCase> {
protected:
    static void SetUpTestSuite() { s_keyring = std::make_unique<StandInSecretService>(); }
    static void TearDownTestSuite() { s_keyring.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_keyring->ready());
        fixture.startController();
    }

    // What the store was asked for until now. A marker read goes through the
    // keyring library's queue behind every job started before it, so once it
    // is answered nothing asked earlier is still on its way.
    QStringList searchedSoFar()
    {
        runTask(Keychain::read(Keychain::huggingFaceToken()));
        QStringList searched = s_keyring->searchedServices().mid(m_searchedBefore);
        searched.removeAll(Keychain::huggingFaceToken().service);
        return searched;
    }

    static inline std::unique_ptr<StandInSecretService> s_keyring;
    AskAIControllerFixture fixture{1};
    FakeTalkAI talk;
    qsizetype m_searchedBefore = s_keyring ? s_keyring->searchedServices().size() : 0;
};

// A user opens Ask AI settings and switches text on (as the saved mode says),
// then picks "Another server": the key is read then, and only then.
TEST_P(AskAIRemoteKeyRead, OnlyAnotherServerReadsTheKey)
{
    const ModeCase& c = GetParam();
    fixture.setPrefs([&](AskAIPrefs& prefs) { prefs.serverMode = c.savedMode; });
    AskAIScreenVM::Seams seams;
    seams.readMicrophone = [] { return AskAIMicrophoneState::notDetermined; };
    AskAIScreen screen(*fixture.services, *fixture.controller, &talk, {}, std::move(seams));
    screen.setFixedWidth(720);
    screen.show();
    QCoreApplication::processEvents();
    screen.viewModel().setTextEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return screen.serverSection()->isVisible() && !screen.viewModel().isLoading(); }));

    const QStringList opening = searchedSoFar();
    EXPECT_EQ(opening.contains(kRemoteKey), c.keyReadOnOpening) << opening.join(' ').toStdString();
    if (!c.keyReadOnOpening) {
        EXPECT_TRUE(opening.isEmpty()) << opening.join(' ').toStdString();
    }
    EXPECT_EQ(screen.serverViewModel()->keyLoaded(), c.keyReadOnOpening);

    Segmented* mode = screen.serverSection()->modePicker();
    ASSERT_EQ(mode->labelAt(1), "Another server");
    QTest::mouseClick(mode, Qt::LeftButton, {}, mode->segmentRect(1).center());
    ASSERT_TRUE(waitUntil([&] { return screen.serverViewModel()->keyLoaded(); }));
    // The section and the model list of the other server both need the key now.
    EXPECT_TRUE(searchedSoFar().contains(kRemoteKey));
    EXPECT_TRUE(screen.serverSection()->keyField()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(SavedModes, AskAIRemoteKeyRead,
                         testing::Values(ModeCase{"ThisComputer", AskAIServerMode::thisMac, false},
                                         ModeCase{"AnotherServer", AskAIServerMode::remote, true}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// A closed store whose prompt nobody answers yet, on this process's session
// bus: the desktop's wallet behind its open prompt, or a locked keyring behind
// its unlock prompt. It counts the reads of the other server's key it was asked for.
class ClosedStore {
public:
    virtual ~ClosedStore() = default;
    virtual bool ready() const = 0;
    virtual int keyReads() const = 0;
};

class ClosedKWallet : public ClosedStore {
public:
    ClosedKWallet()
    {
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        qputenv("KDE_SESSION_VERSION", "5");
        m_wallet = std::make_unique<StandInKWallet>();
        m_wallet->setOpenWaits(true);
    }
    bool ready() const override { return m_wallet->ready(); }
    int keyReads() const override { return m_wallet->openRequests(); }

private:
    std::unique_ptr<StandInKWallet> m_wallet;
};

class LockedKeyring : public ClosedStore {
public:
    LockedKeyring() { m_keyring.setRead(StandInSecretService::Read::neverAnswer); }
    bool ready() const override { return m_keyring.ready(); }
    int keyReads() const override { return int(m_keyring.searchedServices().count(kRemoteKey)); }

private:
    StandInSecretService m_keyring;
};

struct StoreCase {
    const char* name;
    std::function<std::unique_ptr<ClosedStore>()> make;
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

// A launch in "Another server" mode with a saved key in a closed store: the
// store is asked first when the panel is shown, once, and the settings opened
// while its prompt waits join that read instead of opening a second prompt.
class RemoteKeyFirstNeeded : public testing::TestWithParam<StoreCase> {
protected:
    // Made before anything else in the process uses the session bus.
    std::unique_ptr<ClosedStore> store = GetParam().make();
    AskAIControllerFixture fixture{1, AskAIControllerFixture::KeySource::secretStore};
    FakeTalkAI talk;
};

TEST_P(RemoteKeyFirstNeeded, TheStoreIsAskedOnceWhenThePanelIsShown)
{
    ASSERT_TRUE(store->ready());
    fixture.setPrefs([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.serverMode = AskAIServerMode::remote;
        prefs.remoteAddress = QStringLiteral("http://127.0.0.1:1");
    });
    fixture.startController();
    waitUntil([] { return false; }, 1500ms);
    EXPECT_EQ(store->keyReads(), 0) << "the store was asked at launch";

    fixture.controller->showPanel(false);
    EXPECT_TRUE(waitUntil([&] { return store->keyReads() == 1; })) << store->keyReads();

    AskAIScreenVM::Seams seams;
    seams.readMicrophone = [] { return AskAIMicrophoneState::notDetermined; };
    AskAIScreen screen(*fixture.services, *fixture.controller, &talk, {}, std::move(seams));
    screen.setFixedWidth(720);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.serverSection()->isVisible(); }));
    waitUntil([] { return false; }, 1500ms);
    EXPECT_EQ(store->keyReads(), 1) << "the settings asked the store again while its prompt waited";
}

INSTANTIATE_TEST_SUITE_P(
    ClosedStores, RemoteKeyFirstNeeded,
    testing::Values(StoreCase{"KWallet", [] { return std::unique_ptr<ClosedStore>(new ClosedKWallet); }},
                    StoreCase{"SecretService", [] { return std::unique_ptr<ClosedStore>(new LockedKeyring); }}),
    [](const testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

} // namespace
