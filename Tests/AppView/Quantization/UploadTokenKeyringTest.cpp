// The upload sheet's token against a keyring that stores it, refuses it,
// never answers (a prompt nobody answers) or answers late: the server's answer
// shows at once, Validate and Upload come back, and the token row tells what
// the keyring is doing and what it did. A locked keyring whose unlock prompt
// never completes holds back none of the screen's lists.
#include "AppView/AppViewFixture.h"
#include "AppView/ScreenRender.h"
#include "AppView/Screens/Quantization/QuantizationScreen.h"
#include "AppView/Screens/Quantization/QuantizationSourceSection.h"
#include "AppView/Screens/Quantization/UploadSheet.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/StandInSecretService.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

using Store = StandInSecretService::Store;
using Read = StandInSecretService::Read;
using Storage = QuantizationScreenVM::TokenStorage;

const QString storingNote = QStringLiteral("Storing in the system keyring…");
const QString storedNote = QStringLiteral("Stored in the system keyring. Needs write access.");

// Long enough for a keyring that answers, even on a loaded machine.
constexpr auto storeDeadline = 4s;

struct KeyringCase {
    const char* name;
    Store store;
    Storage storage;
    const char* note;
    bool kept;
};

// The one that never answers comes last: the keyring library may queue a
// later store behind it.
const KeyringCase keyringCases[] = {
    {"stores", Store::accept, Storage::stored, "Stored in the system keyring. Needs write access.", true},
    {"refuses", Store::refuse, Storage::refused, "Not stored: the system keyring refused it.",
     false},
    {"neverAnswers", Store::neverAnswer, Storage::timedOut,
     "Not stored: the system keyring did not answer.", false},
};

void PrintTo(const KeyringCase& keyring, std::ostream* os) { *os << keyring.name; }

// What the sheet showed each time the view model changed.
struct Shown {
    bool validating;
    bool validated;
    bool validateEnabled;
    bool uploadEnabled;
    Storage storage;
    QString note;
};

ZQTaskDTO finishedJob()
{
    ZQTaskDTO job;
    job.outputName = QStringLiteral("Base-Zq4");
    job.outputPath = QStringLiteral("/models/Base-Zq4");
    return job;
}

// One stand-in for the whole process: the secret library and Qt keep their
// first session bus. It is made at its first use and ended with the run, so
// its bus does not outlive the test.
class KeyringForTheRun : public ::testing::Environment {
public:
    static StandInSecretService& keyring()
    {
        if (!s_service)
            s_service = std::make_unique<StandInSecretService>();
        return *s_service;
    }
    void TearDown() override { s_service.reset(); }

private:
    static inline std::unique_ptr<StandInSecretService> s_service;
};
const ::testing::Environment* const keyringForTheRun = ::testing::AddGlobalTestEnvironment(new KeyringForTheRun);

StandInSecretService& keyring() { return KeyringForTheRun::keyring(); }

class KeyringSheet {
public:
    explicit KeyringSheet(QuantizationScreenVM& vm, VORNClient& client)
        : sheet(finishedJob(), vm, client, &window)
    {
        window.resize(920, 600);
        window.show();
        sheet.show();
        QObject::connect(&vm, &QuantizationScreenVM::uploadChanged, &sheet, [this, &vm] {
            shown.append({vm.isValidatingToken(), vm.uploadValidatedUsername().has_value(),
                          sheet.validateButton()->isEnabled(), sheet.uploadButton()->isEnabled(),
                          vm.uploadTokenStorage(), sheet.tokenRow()->sublabelText()->text()});
        });
    }

    void validate(const QString& token)
    {
        QTest::keyClicks(sheet.tokenField()->field(), token);
        sheet.validateButton()->click();
    }

    // What the sheet showed once the server had validated the token.
    std::optional<Shown> answered() const
    {
        const auto found = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.validated; });
        return found == shown.end() ? std::nullopt : std::optional(*found);
    }

    QString note() const { return sheet.tokenRow()->sublabelText()->text(); }

    void render(const char* name)
    {
        for (const Look& look : {looks[0], looks[1]}) {
            Appearance appearance(look.scheme, look.enhanced);
            renderScreen(sheet, sheet.size(),
                         QStringLiteral("upload-sheet-token-%1-%2").arg(QLatin1String(name), QLatin1String(look.name)));
        }
    }

    QWidget window;
    UploadSheet sheet;
    QList<Shown> shown;
};

class UploadTokenKeyringTest : public ::testing::TestWithParam<KeyringCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyring().ready());
        keyring().setRead(Read::findNothing);
    }

    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
};

}

TEST_P(UploadTokenKeyringTest, TheValidationShowsAtOnceAndTheRowTellsWhatTheKeyringDid)
{
    const KeyringCase& c = GetParam();
    keyring().setStore(c.store);
    const int storesBefore = keyring().storeRequests();
    const qsizetype keptBefore = keyring().storedSecrets().size();
    QuantizationScreenVM vm({}, QuantizationScreenVM::TokenStore::keychain(storeDeadline));
    KeyringSheet shown(vm, client);

    shown.validate(QStringLiteral("hf_devtoken123"));
    ASSERT_TRUE(waitUntil([&] { return vm.uploadTokenStorage() == c.storage; }, storeDeadline + 10s))
        << "the store should end by its deadline";

    // The server's answer was on the sheet, Validate and Upload usable, before
    // the keyring had said anything; the row said it was storing.
    const std::optional<Shown> answered = shown.answered();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answered->validating) << "still \"Validating…\" once the server had answered";
    EXPECT_TRUE(answered->validateEnabled);
    EXPECT_TRUE(answered->uploadEnabled);
    EXPECT_TRUE(answered->storage == Storage::none || answered->storage == Storage::storing)
        << "the validation waited for the keyring";
    const bool storingShown = std::any_of(shown.shown.begin(), shown.shown.end(), [](const Shown& s) {
        return s.storage == Storage::storing && s.note == storingNote;
    });
    EXPECT_TRUE(storingShown) << "the pending store read as kept";
    EXPECT_GT(keyring().storeRequests(), storesBefore);

    EXPECT_FALSE(vm.isValidatingToken());
    EXPECT_FALSE(vm.lastUploadError());
    EXPECT_TRUE(shown.sheet.validateButton()->isEnabled());
    EXPECT_TRUE(shown.sheet.uploadButton()->isEnabled());
    EXPECT_EQ(vm.uploadTokenNotStored(), !c.kept);
    EXPECT_EQ(shown.note(), QString::fromUtf8(c.note));
    EXPECT_EQ(keyring().storedSecrets().mid(keptBefore),
              c.kept ? QList<QByteArray>{"hf_devtoken123"} : QList<QByteArray>());
    shown.render(c.name);

    // Typing another token forgets what the keyring did with the last one.
    QTest::keyClick(shown.sheet.tokenField()->field(), Qt::Key_Backspace);
    EXPECT_EQ(vm.uploadTokenStorage(), Storage::none);
    EXPECT_EQ(shown.note(), storedNote);
}

// The unlock prompt answered after the wait: the row first says the keyring
// did not answer, then takes the late answer.
TEST_F(UploadTokenKeyringTest, AStoreAnsweredAfterTheWaitEndsWithTheRowSayingItWasStored)
{
    keyring().setStore(Store::answerLate);
    const qsizetype keptBefore = keyring().storedSecrets().size();
    QuantizationScreenVM vm({}, QuantizationScreenVM::TokenStore::keychain(1s));
    KeyringSheet shown(vm, client);

    shown.validate(QStringLiteral("hf_devtoken123"));
    ASSERT_TRUE(waitUntil([&] { return vm.uploadTokenStorage() == Storage::storing; }));
    EXPECT_EQ(shown.note(), storingNote);
    ASSERT_TRUE(waitUntil([&] { return vm.uploadTokenStorage() == Storage::timedOut; }, 20s));
    EXPECT_EQ(shown.note(), QStringLiteral("Not stored: the system keyring did not answer."));

    keyring().answerLateStores();
    ASSERT_TRUE(waitUntil([&] { return vm.uploadTokenStorage() == Storage::stored; }, 20s))
        << "the late answer never reached the row";
    EXPECT_EQ(shown.note(), storedNote);
    EXPECT_FALSE(vm.uploadTokenNotStored());
    EXPECT_EQ(keyring().storedSecrets().mid(keptBefore), QList<QByteArray>{"hf_devtoken123"});
    shown.render("answersLate");
}

INSTANTIATE_TEST_SUITE_P(Keyrings, UploadTokenKeyringTest, ::testing::ValuesIn(keyringCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The screen over a keyring that is locked, whose unlock prompt nobody answers.
class LockedKeyringScreenTest : public ::testing::TestWithParam<std::chrono::milliseconds> {
protected:
    LockedKeyringScreenTest()
    {
        app.services->client().setHost(QStringLiteral("127.0.0.1"));
        app.services->client().setPort(server.port());
        const QString folder = server.basePath() + QStringLiteral("/models/Base");
        TestFiles::writeText(folder + QStringLiteral("/config.json"), R"({"model_type": "qwen3"})");
        QFile weights(folder + QStringLiteral("/model.safetensors"));
        EXPECT_TRUE(weights.open(QIODevice::WriteOnly) && weights.resize(1 << 20));
    }

    void SetUp() override
    {
        ASSERT_TRUE(keyring().ready());
        keyring().setRead(Read::neverAnswer);
    }

    DevServer server;
    AppViewFixture app;
};

} // namespace

// Whether the keyring's wait has ended or not, the models are there to
// quantize, and the upload sheet's token row says what it waits for.
TEST_P(LockedKeyringScreenTest, TheListsComeAndTheTokenRowSaysTheKeyringHasNotAnswered)
{
    const std::chrono::milliseconds readDeadline = GetParam();
    const bool waitEnds = readDeadline < 10s;
    QuantizationScreen screen(*app.services, {}, QuantizationScreenVM::TokenStore::keychain(readDeadline));
    screen.resize(920, 600);
    screen.show();
    QuantizationScreenVM& vm = screen.viewModel();

    ASSERT_TRUE(waitUntil([&] { return vm.modelsLoaded(); }, 30s)) << "the lists waited for the keyring";
    EXPECT_EQ(vm.models().size(), 1);
    EXPECT_EQ(screen.sourceSection()->sourcePicker()->count(), 2) << "\"Select a model…\" and the model";
    // The stored token is asked for beside the lists, and its unlock prompt opened.
    EXPECT_TRUE(waitUntil([] { return keyring().unlockRequests() > 0; }, 20s)) << "the stored token was never asked for";
    if (!waitEnds) {
        EXPECT_EQ(vm.uploadTokenStorage(), Storage::reading) << "a wait this long had not ended";
    }
    vm.setUploadTarget(finishedJob());
    ASSERT_NE(screen.uploadSheet(), nullptr);
    const auto note = [&] { return screen.uploadSheet()->tokenRow()->sublabelText()->text(); };
    if (waitEnds) {
        ASSERT_TRUE(waitUntil([&] { return vm.uploadTokenStorage() == Storage::unread; }, 20s));
        EXPECT_EQ(note(), QStringLiteral("Not read: the system keyring did not answer."));
    } else {
        EXPECT_EQ(note(), QStringLiteral("The system keyring has not answered yet."));
    }
    for (const Look& look : {looks[0], looks[1]}) {
        Appearance appearance(look.scheme, look.enhanced);
        renderScreen(*screen.uploadSheet(), screen.uploadSheet()->size(),
                     QStringLiteral("upload-sheet-locked-keyring-%1-%2")
                         .arg(waitEnds ? QLatin1String("ended") : QLatin1String("waiting"), QLatin1String(look.name)));
    }
    // A token typed meanwhile is the user's to validate.
    QTest::keyClicks(screen.uploadSheet()->tokenField()->field(), QStringLiteral("hf_devtoken123"));
    EXPECT_TRUE(screen.uploadSheet()->validateButton()->isEnabled());
    EXPECT_EQ(vm.uploadToken(), QStringLiteral("hf_devtoken123"));
}

INSTANTIATE_TEST_SUITE_P(ReadWaits, LockedKeyringScreenTest, ::testing::Values(std::chrono::milliseconds(1s), std::chrono::milliseconds(600s)),
                         [](const auto& info) { return info.param < 10s ? std::string("Ends") : std::string("Lasts"); });
