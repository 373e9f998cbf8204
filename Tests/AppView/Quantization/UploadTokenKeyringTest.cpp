// The upload sheet's token against a keyring that stores it, refuses it or
// never answers (a prompt nobody answers): the server's answer shows at once,
// Validate and Upload come back, and the token row tells what the keyring did.
#include "AppView/ScreenRender.h"
#include "AppView/Screens/Quantization/UploadSheet.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/StandInSecretService.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

using Store = StandInSecretService::Store;
using Storage = QuantizationScreenVM::TokenStorage;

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
};

class UploadTokenKeyringTest : public ::testing::TestWithParam<KeyringCase> {
protected:
    static void SetUpTestSuite() { s_keyring = std::make_unique<StandInSecretService>(); }
    static void TearDownTestSuite() { s_keyring.reset(); }

    void SetUp() override { ASSERT_TRUE(s_keyring->ready()); }

    static ZQTaskDTO finishedJob()
    {
        ZQTaskDTO job;
        job.outputName = QStringLiteral("Base-Zq4");
        job.outputPath = QStringLiteral("/models/Base-Zq4");
        return job;
    }

    static inline std::unique_ptr<StandInSecretService> s_keyring;
    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
};

}

TEST_P(UploadTokenKeyringTest, TheValidationShowsAtOnceAndTheRowTellsWhatTheKeyringDid)
{
    const KeyringCase& keyring = GetParam();
    s_keyring->setStore(keyring.store);
    const int storesBefore = s_keyring->storeRequests();
    const qsizetype keptBefore = s_keyring->storedSecrets().size();
    QuantizationScreenVM vm({}, QuantizationScreenVM::TokenStore::keychain(storeDeadline));
    QWidget window;
    window.resize(920, 600);
    window.show();
    UploadSheet sheet(finishedJob(), vm, client, &window);
    sheet.show();
    QList<Shown> shown;
    QObject::connect(&vm, &QuantizationScreenVM::uploadChanged, &sheet, [&] {
        shown.append({vm.isValidatingToken(), vm.uploadValidatedUsername().has_value(),
                      sheet.validateButton()->isEnabled(), sheet.uploadButton()->isEnabled(), vm.uploadTokenStorage()});
    });

    QTest::keyClicks(sheet.tokenField()->field(), QStringLiteral("hf_devtoken123"));
    sheet.validateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return vm.uploadTokenStorage() == keyring.storage; }, storeDeadline + 10s))
        << "the store should end by its deadline";

    // The server's answer was on the sheet, Validate and Upload usable, before
    // the keyring had said anything.
    const auto answered = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.validated; });
    ASSERT_NE(answered, shown.end());
    EXPECT_FALSE(answered->validating) << "still \"Validating…\" once the server had answered";
    EXPECT_TRUE(answered->validateEnabled);
    EXPECT_TRUE(answered->uploadEnabled);
    EXPECT_TRUE(answered->storage == Storage::none || answered->storage == Storage::storing)
        << "the validation waited for the keyring";
    EXPECT_GT(s_keyring->storeRequests(), storesBefore);

    EXPECT_FALSE(vm.isValidatingToken());
    EXPECT_FALSE(vm.lastUploadError());
    EXPECT_TRUE(sheet.validateButton()->isEnabled());
    EXPECT_TRUE(sheet.uploadButton()->isEnabled());
    EXPECT_EQ(vm.uploadTokenNotStored(), !keyring.kept);
    EXPECT_EQ(sheet.tokenRow()->sublabelText()->text(), QString::fromUtf8(keyring.note));
    EXPECT_EQ(s_keyring->storedSecrets().mid(keptBefore),
              keyring.kept ? QList<QByteArray>{"hf_devtoken123"} : QList<QByteArray>());

    for (const Look& look : {looks[0], looks[1]}) {
        Appearance appearance(look.scheme, look.enhanced);
        renderScreen(sheet, sheet.size(),
                     QStringLiteral("upload-sheet-token-%1-%2").arg(QLatin1String(keyring.name), QLatin1String(look.name)));
    }

    // Typing another token forgets what the keyring did with the last one.
    QTest::keyClick(sheet.tokenField()->field(), Qt::Key_Backspace);
    EXPECT_EQ(vm.uploadTokenStorage(), Storage::none);
    EXPECT_EQ(sheet.tokenRow()->sublabelText()->text(), QuantizationScreenVM::uploadTokenNotes().first());
}

INSTANTIATE_TEST_SUITE_P(Keyrings, UploadTokenKeyringTest, ::testing::ValuesIn(keyringCases),
                         [](const auto& info) { return std::string(info.param.name); });
