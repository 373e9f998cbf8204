// The Security view models against the development server: loading the auth
// section, setting up and replacing the key (the client keeps working with the
// new one), the two switches and their roll-back, sub-keys, the key rules and
// the creation time texts.
#include "AppView/AppViewFixture.h"
#include "AppView/RequestLog.h"

#include "AppView/ViewModels/Security/SecurityAPIKeyEditorVM.h"
#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "AppView/ViewModels/Security/SecuritySubKeyFormVM.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// The key the server starts with. Tests of a refused save compare against it to show that nothing
// was replaced.
const QString oldKey = QStringLiteral("old-key-1234");

// The part the faked settings answers have in common, so the cases differ in their auth section
// alone.
QJsonObject serverSection()
{
    return {{"host", "127.0.0.1"}, {"port", 8000}, {"log_level", "info"}, {"server_aliases", QJsonArray{}}};
}

class SecurityVMTest : public ::testing::Test {
protected:
    // One optional goes to the server, the configuration and the client, so they agree on the key
    // or on having none. The default argument lets TEST_F build the fixture without arguments.
    explicit SecurityVMTest(std::optional<QString> key = oldKey)
        : server(DevServer::Options{.apiKey = key})
    {
        AppConfig config = app.services->config();
        // Differs from the client's host below, so a save that pointed the client at the bind
        // address would be caught by the host check that follows it.
        config.bindAddress = QStringLiteral("0.0.0.0");
        config.port = server.port();
        config.apiKey = key;
        app.services->setConfig(config);
        client().setHost(QStringLiteral("127.0.0.1"));
        client().setPort(server.port());
        client().setApiKey(key);
    }

    // Asks the services on each call, so a test sees the client they hold at that moment and not
    // one kept from before a save.
    VORNClient& client() { return app.services->client(); }

    // This member hides the free function of the same name, so the call needs the leading ::;
    // without it, lookup would stop at the member, which takes two arguments.
    QList<QJsonObject> requestsTo(const QString& method, const QString& path)
    {
        return ::requestsTo(server, method, path);
    }

    // The key is the method and the path with a space between. The detail "Nope" is what a test
    // can look for in the error text. It replaces the faults set before, and setFaults({}) lifts
    // it.
    void failNext(const QString& key, int status = 500)
    {
        server.setFaults({{key, QJsonObject{{"status", status}, {"body", QJsonObject{{"detail", "Nope"}}}}}});
    }

    // Declared before the server, so it exists before the server starts and outlives it.
    AppViewFixture app;
    DevServer server;
};

// TEST_F passes no arguments to a fixture, so the server without a key needs a class of its own.
class SecurityVMWithoutKeyTest : public SecurityVMTest {
protected:
    SecurityVMWithoutKeyTest()
        : SecurityVMTest(std::nullopt)
    {
    }
};

}

TEST_F(SecurityVMTest, LoadReadsTheAuthSectionAndMissingPartsAsOff)
{
    struct Case {
        const char* name;
        QJsonObject settings;
        bool apiKeySet;
        bool skip;
        bool keyless;
        int subKeys;
    };
    const QJsonObject oneSubKey{{"key", "sub-1234"}, {"name", "laptop"}, {"created_at", ""}};
    // The cases go from no auth section, through a single flag, to all of them. A flag that is
    // left out must read as false and a missing list as zero sub-keys.
    const Case cases[] = {
        {"no auth section", QJsonObject{{"server", serverSection()}}, false, false,
         false, 0},
        {"only the key flag",
         QJsonObject{{"server", serverSection()},
                     {"auth", QJsonObject{{"api_key_set", true}}}},
         true, false, false, 0},
        {"everything",
         QJsonObject{{"server", serverSection()},
                     {"auth", QJsonObject{{"api_key_set", true},
                                          {"skip_api_key_verification", true},
                                          {"allow_unauthenticated_inference", true},
                                          {"sub_keys", QJsonArray{oneSubKey}}}}},
         true, true, true, 1},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        SecurityScreenVM vm;
        // Planted so that the check at the end of the loop shows a successful load clearing an
        // earlier error.
        vm.setLastError(QStringLiteral("earlier"));
        // A fault with status 200 replaces the answer's body without making the request fail.
        server.setFaults({{"GET /admin/api/global-settings", QJsonObject{{"status", 200}, {"body", entry.settings}}}});
        runTask(vm.load(client()));
        EXPECT_EQ(vm.apiKeySet(), entry.apiKeySet);
        EXPECT_EQ(vm.skipApiKeyVerification(), entry.skip);
        EXPECT_EQ(vm.allowUnauthenticatedInference(), entry.keyless);
        EXPECT_EQ(vm.subKeys().size(), entry.subKeys);
        EXPECT_FALSE(vm.lastError());
    }

    // A failed load keeps what the last one showed, with the failure text.
    SecurityScreenVM vm;
    // Lets the server answer for itself again. It was started with a key, so the flag must now be
    // true.
    server.setFaults({});
    runTask(vm.load(client()));
    ASSERT_TRUE(vm.apiKeySet());
    failNext(QStringLiteral("GET /admin/api/global-settings"));
    runTask(vm.load(client()));
    EXPECT_TRUE(vm.apiKeySet());
    ASSERT_TRUE(vm.lastError());
    // The server's own detail has to reach the user, not just a general failure text.
    EXPECT_TRUE(vm.lastError()->contains(QStringLiteral("Nope"))) << vm.lastError()->toStdString();
}

TEST_F(SecurityVMTest, SavedKeyReplacesTheServersAndLaterAdminCallsStillSucceed)
{
    SecurityScreenVM vm;
    runTask(vm.load(client()));
    SecurityAPIKeyEditorVM editor(vm, *app.services);
    editor.generate();
    // Copied before saving, because a successful save empties the draft.
    const QString key = editor.draft();
    ASSERT_EQ(key.size(), 32);
    EXPECT_TRUE(editor.showKey());
    ASSERT_TRUE(editor.canSave());
    server.clearRequests();
    runTask(editor.save());

    // The server already has a key, so the new one goes out as a settings update and the route for
    // a first key stays unused.
    const QList<QJsonObject> patches = requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/global-settings"));
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(bodyOf(patches.first()), (QJsonObject{{"api_key", key}}));
    EXPECT_TRUE(requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/setup-api-key")).isEmpty());
    // Once the server takes the new key the old one is no use, so the configuration and the client
    // must both change over. Host and port must stay as they were.
    EXPECT_EQ(app.services->config().apiKey, key);
    EXPECT_EQ(client().apiKey(), key);
    EXPECT_EQ(client().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client().port(), server.port());
    // After a successful save the editor is back at rest: no draft, nothing shown and no save
    // under way.
    EXPECT_TRUE(editor.draft().isEmpty());
    EXPECT_FALSE(editor.showKey());
    EXPECT_FALSE(editor.saving());

    // Every session is dropped: the client must log in again, with the new key.
    server.forgetSessions();
    // Returns the key the server holds. With the sessions gone, it can succeed only if the client
    // signs in with the new key.
    auto revealing = client().revealApiKey();
    EXPECT_EQ(runTask(std::move(revealing)), key);
}

TEST_F(SecurityVMWithoutKeyTest, FirstKeyIsSetUpWithItselfAsConfirmation)
{
    SecurityScreenVM vm;
    runTask(vm.load(client()));
    ASSERT_FALSE(vm.apiKeySet());
    SecurityAPIKeyEditorVM editor(vm, *app.services);
    // The server has no key and the field is empty, so there is nothing to copy.
    EXPECT_FALSE(editor.canCopy());
    EXPECT_EQ(editor.sublabel(),
              QStringLiteral("Set one before exposing the server. ≥ 4 printable chars, no whitespace."));
    // Showing an empty field while the server has no key asks nothing.
    server.clearRequests();
    // With a stored key this would fetch it from the server; here it must switch the display
    // alone.
    runTask(editor.toggleShowKey());
    EXPECT_TRUE(editor.showKey());
    EXPECT_TRUE(server.requests().isEmpty());

    editor.setFieldText(QStringLiteral("first-key"));
    runTask(editor.save());
    const QList<QJsonObject> setups = requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/setup-api-key"));
    ASSERT_EQ(setups.size(), 1);
    // The key is typed once and the editor sends it in both fields, so the user is not asked to
    // repeat it.
    EXPECT_EQ(bodyOf(setups.first()), (QJsonObject{{"api_key", "first-key"}, {"api_key_confirm", "first-key"}}));
    // The test does not load again, so the save itself has to bring the flag up to date. The
    // sublabel below changes with it.
    EXPECT_TRUE(vm.apiKeySet());
    EXPECT_EQ(editor.sublabel(),
              QStringLiteral("Used to authenticate /v1 and admin requests. ≥ 4 printable chars, no whitespace."));
    EXPECT_EQ(client().apiKey(), QStringLiteral("first-key"));
}

TEST_F(SecurityVMTest, RejectedSaveKeepsTheDraftAndTheClientsKey)
{
    SecurityScreenVM vm;
    runTask(vm.load(client()));
    SecurityAPIKeyEditorVM editor(vm, *app.services);
    editor.setFieldText(QStringLiteral("replacement"));
    failNext(QStringLiteral("POST /admin/api/global-settings"), 400);
    runTask(editor.save());
    // The draft survives so that the user can try again. The client has to keep the old key,
    // because that is still the one the server accepts.
    EXPECT_EQ(editor.draft(), QStringLiteral("replacement"));
    EXPECT_TRUE(editor.canSave());
    EXPECT_EQ(client().apiKey(), oldKey);
    EXPECT_EQ(app.services->config().apiKey, oldKey);
    ASSERT_TRUE(vm.lastError());
}

TEST_F(SecurityVMTest, RevealShowsTheStoredKeyAndCopyFetchesItWithoutShowing)
{
    SecurityScreenVM vm;
    runTask(vm.load(client()));
    SecurityAPIKeyEditorVM editor(vm, *app.services);
    runTask(editor.toggleShowKey());
    EXPECT_TRUE(editor.showKey());
    EXPECT_EQ(editor.fieldText(), oldKey);
    // Hiding also empties the field, so the stored key does not stay behind in the editor's text.
    runTask(editor.toggleShowKey());
    EXPECT_FALSE(editor.showKey());
    EXPECT_TRUE(editor.fieldText().isEmpty());

    // Revealing uses the same route, so the earlier fetch is cleared away and the count of 1 below
    // belongs to the copy.
    server.clearRequests();
    runTask(editor.copyToClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), oldKey);
    // Kept out of clipboard histories.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
              QByteArrayLiteral("secret"));
    EXPECT_TRUE(editor.copied());
    EXPECT_FALSE(editor.showKey());
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/auth/api-key")).size(), 1);

    // Typing over the shown key makes the edited text the draft.
    runTask(editor.toggleShowKey());
    // The text now differs from the stored key, so it becomes the draft, and the revealed key is
    // dropped. The field then has one source for its text.
    editor.setFieldText(oldKey + u'x');
    EXPECT_EQ(editor.draft(), oldKey + u'x');
    EXPECT_TRUE(editor.revealedStored().isEmpty());
}

TEST_F(SecurityVMTest, KeylessSwitchSendsOneFieldAndSpringsBackWhenRefused)
{
    SecurityScreenVM vm;
    runTask(vm.load(client()));
    server.clearRequests();
    // The accepted change sets the starting point for the refusal below: the value is true on the
    // server and in the view model.
    runTask(vm.setAllowUnauthenticatedInference(true, client()));
    const QList<QJsonObject> patches = requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/global-settings"));
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(bodyOf(patches.first()), (QJsonObject{{"allow_unauthenticated_inference", true}}));
    EXPECT_TRUE(vm.allowUnauthenticatedInference());

    failNext(QStringLiteral("POST /admin/api/global-settings"));
    runTask(vm.setAllowUnauthenticatedInference(false, client()));
    // The refused change to false must leave the value at true, which is what the server still
    // applies.
    EXPECT_TRUE(vm.allowUnauthenticatedInference());
    EXPECT_TRUE(vm.lastError());
}

TEST_F(SecurityVMTest, DisableAuthenticationSavesOnRealChangeAndRollsBackWhenRefused)
{
    SecurityScreenVM vm;
    runTask(vm.load(client()));
    int saves = 0;
    // Builds a writer from a getter, a setter and a save step. It saves only when the value
    // differs from the current one: writing false over false leaves the count at 0, writing true
    // makes it 1.
    const auto write = SecurityScreenVM::bind<bool>(
        [&] { return vm.skipApiKeyVerification(); }, [&](const bool& on) { vm.setSkipApiKeyVerification(on); },
        [&] { ++saves; });
    write(false);
    EXPECT_EQ(saves, 0);
    write(true);
    EXPECT_EQ(saves, 1);

    server.clearRequests();
    // The save step above just counts, so the request is made here. It sends the value the writer
    // has already set.
    runTask(vm.saveSkipApiKeyVerification(client()));
    const QList<QJsonObject> patches = requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/global-settings"));
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(bodyOf(patches.first()), (QJsonObject{{"skip_api_key_verification", true}}));

    // Refused: the switch shows again what the server applies.
    vm.setSkipApiKeyVerification(false);
    failNext(QStringLiteral("POST /admin/api/global-settings"));
    runTask(vm.saveSkipApiKeyVerification(client()));
    // The value went from true to false before the request, and the refusal brings it back to
    // true, the last one the server accepted.
    EXPECT_TRUE(vm.skipApiKeyVerification());
    EXPECT_TRUE(vm.lastError());
    // Reads the state from the server once more, which shows that the rolled-back value is really
    // the one it holds.
    server.setFaults({});
    runTask(vm.load(client()));
    EXPECT_TRUE(vm.skipApiKeyVerification());
}

TEST_F(SecurityVMTest, SubKeysAreCreatedAndRevokedAndTheListFollows)
{
    SecurityScreenVM vm;
    runTask(vm.load(client()));
    SecuritySubKeyFormVM form(vm);
    form.open();
    form.generate();
    // Kept for later, because a successful creation empties the form.
    const QString key = form.newKey();
    EXPECT_EQ(key.size(), 32);
    form.setNewName(QStringLiteral("laptop"));
    runTask(form.create(client()));
    // The test does not load again, so creating the sub-key has to refresh the list.
    ASSERT_EQ(vm.subKeys().size(), 1);
    EXPECT_EQ(vm.subKeys().first().key, key);
    EXPECT_EQ(vm.subKeys().first().name, QStringLiteral("laptop"));
    EXPECT_FALSE(form.showCreate());
    EXPECT_TRUE(form.newKey().isEmpty());

    // A refused creation keeps the form as typed and shows why.
    form.open();
    // No fault is set here: the same key a second time is what the server refuses.
    form.setNewKey(key);
    runTask(form.create(client()));
    EXPECT_TRUE(form.showCreate());
    EXPECT_EQ(form.newKey(), key);
    EXPECT_TRUE(vm.lastError());

    // A refused revocation keeps the row; an accepted one removes it on reload.
    failNext(QStringLiteral("DELETE /admin/api/sub-keys"));
    runTask(vm.deleteSubKey(key, client()));
    EXPECT_EQ(vm.subKeys().size(), 1);
    // With the fault gone the same call goes through. It also has to clear the error that the
    // refused one left.
    server.setFaults({});
    runTask(vm.deleteSubKey(key, client()));
    EXPECT_TRUE(vm.subKeys().isEmpty());
    EXPECT_FALSE(vm.lastError());
}

TEST(SecurityKeyRulesTest, SaveAndCreateNeedFourCharactersWithoutWhiteSpaceOrControls)
{
    struct Case {
        const char* key;
        bool acceptable;
    };
    // Length is counted in characters as a reader sees them: three times e with a combining accent
    // is six code points but three characters, so it is too short, and four times passes. The
    // literals with \x01 and \x7f are split because the c and d after them would otherwise be read
    // as more hex digits.
    const Case cases[] = {
        {"abc", false},       {"abcd", true},       {" abcd", false},     {"abcd ", false},
        {"ab cd", false},     {"ab\tcd", false},    {"abcd\n", false},    {"ab\u00a0cd", false},
        {"ab\u2003cd", false}, {"ab\x01" "cd", false}, {"ab\x7f" "cd", false}, {"schlüssel", true},
        {"e\u0301e\u0301e\u0301", false}, {"e\u0301e\u0301e\u0301e\u0301", true},
    };
    // There is no server here, since the rules are decided locally as the text changes.
    AppViewFixture app;
    SecurityScreenVM vm;
    SecurityAPIKeyEditorVM editor(vm, *app.services);
    SecuritySubKeyFormVM form(vm);
    for (const Case& entry : cases) {
        const QString key = QString::fromUtf8(entry.key);
        SCOPED_TRACE(key.toStdString());
        editor.setFieldText(key);
        // The same text goes to the server key's editor and to the sub-key form, so a rule changed
        // in just one of them fails here.
        form.setNewKey(key);
        EXPECT_EQ(editor.canSave(), entry.acceptable);
        EXPECT_EQ(form.canCreate(), entry.acceptable);
        EXPECT_EQ(form.keyProblem().has_value(), !entry.acceptable) << "a refused sub-key says why";
    }
    editor.setFieldText(QStringLiteral("  \t"));
    // A field holding nothing but blanks counts as untouched, not as a changed key that happens to
    // be refused.
    EXPECT_FALSE(editor.isDirty());
}

// A key holding a character that draws nothing shows as another key ("zw\u200bkey"
// as "zwkey"): the server key and a sub-key refuse it as they refuse a space,
// the sub-key's warning naming the character, and visible letters of any
// script stay welcome.
TEST(SecurityKeyRulesTest, KeysThatHoldCharactersThatDrawNothingAreRefusedAsBlanksAre)
{
    // Held as whole code points, because some lie above U+FFFF. U+E0100, for example, takes two
    // UTF-16 units, so a check that looks at single units would miss it.
    const char32_t invisible[] = {
        0x200B, 0x200C, 0x200D, 0x200E, 0x200F,           // zero-width space, non-joiner, joiner, marks
        0x2060, 0x2061, 0x2062, 0x2063, 0x2064,           // word joiner, invisible operators
        0xFEFF, 0x00AD, 0x180E, 0x061C, 0x034F,           // byte order mark, soft hyphen, vowel separator, letter mark, grapheme joiner
        0x202A, 0x202B, 0x202C, 0x202D, 0x202E,           // bidirectional embeddings and overrides
        0x2066, 0x2067, 0x2068, 0x2069,                   // bidirectional isolates
        0xFE00, 0xFE0F, 0xE0100, 0x3164, 0x115F, 0xFFA0,  // variation selectors, fillers
        0xE0001, 0xE0041, 0x1D173, 0x1BCA0,               // tags, musical and shorthand format controls
    };
    // Some of these hold combining marks, which must not be taken for invisible characters. The
    // four key emoji are eight UTF-16 units but four characters, exactly the minimum.
    const QStringList visible = {
        QStringLiteral("schlüssel"), QStringLiteral("ключ-1234"), QStringLiteral("鍵鍵鍵鍵"),
        QStringLiteral("مفتاح1234"), QStringLiteral("कुंजी-abcd"), QStringLiteral("🔑🔑🔑🔑"),
        QStringLiteral("e\u0301e\u0301e\u0301e\u0301"),
    };
    AppViewFixture app;
    SecurityScreenVM vm;
    SecurityAPIKeyEditorVM editor(vm, *app.services);
    SecuritySubKeyFormVM form(vm);
    // Takes the message for an ordinary space from the form itself, so the loop can check that an
    // invisible character gets a different one.
    form.setNewKey(QStringLiteral("ab cd"));
    ASSERT_TRUE(form.keyProblem());
    const QString blanksMessage = *form.keyProblem();
    for (const char32_t point : invisible) {
        // Spelled whole: a byte order mark that starts a text is taken as a mark, not read.
        const char32_t spelled[] = {U'z', U'w', point, U'k', U'e', U'y'};
        // The length is given because the array has no closing zero. The tested character is third
        // of six, so the key is long enough and the character is the sole reason to refuse it.
        const QString key = QString::fromUcs4(spelled, std::size(spelled));
        SCOPED_TRACE(QString::number(point, 16).toStdString());
        editor.setFieldText(key);
        form.setNewKey(key);
        EXPECT_FALSE(editor.canSave());
        EXPECT_FALSE(form.canCreate());
        EXPECT_NE(form.keyProblem(), blanksMessage) << "a user who sees no space looks for one";
        // Pads to at least four digits and cuts nothing off: 0xAD becomes "00AD", while 0xE0100
        // stays "E0100".
        const QString code = QString::number(uint(point), 16).rightJustified(4, QLatin1Char('0')).toUpper();
        EXPECT_EQ(form.keyProblem(),
                  QStringLiteral("A key cannot hold invisible characters, and this one holds U+%1.").arg(code));
    }
    for (const QString& key : visible) {
        SCOPED_TRACE(key.toStdString());
        editor.setFieldText(key);
        form.setNewKey(key);
        EXPECT_TRUE(editor.canSave());
        EXPECT_TRUE(form.canCreate());
        EXPECT_EQ(form.keyProblem(), std::nullopt);
    }
}

TEST(SecurityCreatedAtTest, InternetTimesShowInTheLocaleAndEverythingElseAsItCame)
{
    // The expected text is built from this moment with the machine's own locale and time zone, so
    // the test holds wherever it runs.
    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QString shown = QStringLiteral("Created · ") + QLocale().toString(moment.toLocalTime(), QLocale::ShortFormat);
    struct Case {
        const char* createdAt;
        QString expected;
    };
    // The third time is two hours ahead of UTC, so 07:06:07 is again 05:06:07 UTC, and the
    // fraction in the second does not show in the short format. The fourth has no zone and so
    // names no certain moment; it stays as it came, like any other text, and an empty one becomes
    // "unknown".
    const Case cases[] = {
        {"2026-03-04T05:06:07Z", shown},
        {"2026-03-04T05:06:07.123456Z", shown},
        {"2026-03-04T07:06:07+02:00", shown},
        {"2026-03-04T05:06:07", QStringLiteral("Created · 2026-03-04T05:06:07")},
        {"yesterday", QStringLiteral("Created · yesterday")},
        {"", QStringLiteral("Created · unknown")},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(SecuritySubKeyFormVM::formatCreatedAt(QString::fromUtf8(entry.createdAt)), entry.expected)
            << entry.createdAt;
}
