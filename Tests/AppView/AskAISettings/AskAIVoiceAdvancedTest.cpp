/*
 * Checks how the advanced voice settings load a model's voices, recommended prompt and
 * capabilities, and how they write a prompt back. The model comes from the preference store and
 * the endpoint from a callback, so a test sets both, calls start() and waits until loading ends or
 * a request has arrived. Later changes to the model or to the local server's state make the
 * running view model load again. The decoding and voice option tests need no server and call
 * static functions directly.
 */
#include "AppView/ViewModels/AskAISettings/AskAIVoiceAdvancedVM.h"

#include "AppView/AppViewFixture.h"

#include "AskAI/AskAIStore.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"

#include <gtest/gtest.h>

namespace {

using Info = AskAIVoiceAdvancedVM::Info;
using Caps = RealtimeVoiceCapabilities;

// Wraps a known endpoint in a task that finishes without waiting. The parameter is a copy, so the
// caller's endpoint may change meanwhile.
QCoro::Task<std::optional<AskAIEndpoint>> ready(std::optional<AskAIEndpoint> endpoint)
{
    co_return endpoint;
}

// The voice information of each kind of voice model, from the development server.
class AskAIVoiceAdvancedServerTest : public testing::Test {
protected:
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("voice-key")}};
    AppViewFixture fixture;
    AskAIStore store{fixture.home.file(QStringLiteral("ask-ai.json"))};
    // Carries the same key the server above was started with; the request test checks that this
    // key arrives in the header.
    std::optional<AskAIEndpoint> endpoint =
        AskAIEndpoint{QStringLiteral("http"), QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("voice-key"),
                      false};
    // Declared last because it refers to the services, the store and the endpoint, and so it is
    // also destroyed before them. The callback reads endpoint when it is called.
    AskAIVoiceAdvancedVM vm{*fixture.services, store, [this] { return ready(endpoint); }};

    void choose(const QString& model)
    {
        store.update([&](AskAIPrefs& prefs) { prefs.talk.model = model; });
    }
    // A failed assertion here ends only this helper, not the test that called it, so the checks
    // after the call still run.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return !vm.isLoading(); }));
    }
};

struct VoicesCase {
    const char* model;
    QStringList voices;
    // No value means the answer gave no prompt; an empty string means it gave one that is empty.
    // The two are kept apart because they lead to different results when a prompt is written.
    std::optional<QString> modelDefault;
    std::optional<Caps> capabilities;
};

class AskAIVoicesLoadTest : public AskAIVoiceAdvancedServerTest, public testing::WithParamInterface<VoicesCase> {};

TEST_P(AskAIVoicesLoadTest, TakesWhatTheAnswerSaysAndNothingElse)
{
    choose(QString::fromUtf8(GetParam().model));
    vm.start();
    // Being idle alone could also describe the moment before the load begins, so the wait asks for
    // a recorded request as well.
    ASSERT_TRUE(waitUntil([&] { return !vm.isLoading() && !server.requestsTo("GET", "/v1/audio/voices").isEmpty(); }));
    EXPECT_EQ(vm.voices(), GetParam().voices);
    EXPECT_EQ(vm.modelDefault(), GetParam().modelDefault);
    EXPECT_EQ(vm.capabilities(), GetParam().capabilities);
}

const QStringList kVoices{"alloy", "deep ocean", "ember"};

// The rows go from a full answer to none: silent-omni has an empty prompt, plain-omni has voices
// but neither prompt nor capabilities, and the last two end with nothing known.
INSTANTIATE_TEST_SUITE_P(
    Models, AskAIVoicesLoadTest,
    testing::Values(
        VoicesCase{"lfm-voice", kVoices,
                   QStringLiteral("You are a friendly voice assistant running lfm-voice. Keep answers short."),
                   Caps{true, false}},
        VoicesCase{"silent-omni", kVoices, QString(), Caps{false, true}},
        VoicesCase{"plain-omni", kVoices, std::nullopt, std::nullopt},
        VoicesCase{"novoice-omni", {}, std::nullopt, std::nullopt},
        VoicesCase{"broken-omni", {}, std::nullopt, std::nullopt}));

TEST_F(AskAIVoiceAdvancedServerTest, AsksForTheModelWithTheKeyAndTheRealtimeItem)
{
    // The name holds characters with a meaning in a query. Left unescaped, the ampersand would
    // split the value and the plus sign could be read as a space, so the server would see another
    // model.
    choose(QStringLiteral("q&a model+1"));
    vm.start();
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("GET", "/v1/audio/voices").isEmpty(); }));
    const QJsonObject request = server.requestsTo("GET", "/v1/audio/voices").first();
    EXPECT_EQ(request["query"].toArray(),
              (QJsonArray{QJsonArray{"model", "q&a model+1"}, QJsonArray{"realtime", "true"}}));
    EXPECT_EQ(request["headers"]["authorization"].toString(), QStringLiteral("Bearer voice-key"));
}

TEST_F(AskAIVoiceAdvancedServerTest, NoModelAsksNothingAndAModelChangeLoadsAgain)
{
    vm.start();
    settle();
    EXPECT_TRUE(server.requestsTo("GET", "/v1/audio/voices").isEmpty());
    choose(QStringLiteral("silent-omni"));
    ASSERT_TRUE(waitUntil([&] { return vm.capabilities().has_value(); }));
    choose(QStringLiteral("plain-omni"));
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("GET", "/v1/audio/voices").size() == 2 && !vm.isLoading(); }));
    // The previous model, silent-omni, did have capabilities and a prompt. Both must be gone now,
    // since the new answer names neither.
    EXPECT_FALSE(vm.capabilities());
    EXPECT_FALSE(vm.modelDefault());
}

TEST_F(AskAIVoiceAdvancedServerTest, AStoppedServerEmptiesTheVoicesButKeepsTheStoredVoice)
{
    store.update([](AskAIPrefs& prefs) {
        prefs.talk.model = QStringLiteral("lfm-voice");
        prefs.talk.voice = QStringLiteral("ember");
    });
    // Stopped before the first load, so the request fails. The list of voices becomes empty, but
    // the user's choice in the store is left as it was.
    server.stop();
    vm.start();
    ASSERT_TRUE(waitUntil([&] { return !vm.isLoading(); }));
    EXPECT_TRUE(vm.voices().isEmpty());
    EXPECT_FALSE(vm.modelDefault());
    EXPECT_EQ(store.prefs().talk.voice, QStringLiteral("ember"));
}

TEST(AskAIVoicesRequestTest, AnEmptyKeySendsNoAuthorization)
{
    DevServer server;
    AppViewFixture fixture;
    AskAIStore store{fixture.home.file(QStringLiteral("ask-ai.json"))};
    store.update([](AskAIPrefs& prefs) { prefs.talk.model = QStringLiteral("lfm-voice"); });
    const AskAIEndpoint endpoint{QStringLiteral("http"), QStringLiteral("127.0.0.1"), server.port(), std::nullopt, false};
    AskAIVoiceAdvancedVM vm{*fixture.services, store, [&] { return ready(endpoint); }};
    vm.start();
    ASSERT_TRUE(waitUntil([&] { return !vm.voices().isEmpty(); }));
    // Without a key the header is left out altogether, not sent with an empty value.
    EXPECT_FALSE(server.requestsTo("GET", "/v1/audio/voices").first()["headers"].toObject().contains("authorization"));
}

struct DecodeCase {
    const char* body;
    bool decodes;
};

class AskAIVoicesDecodeTest : public testing::TestWithParam<DecodeCase> {};

// Unknown members are ignored and an empty list is accepted, but a single voice that is not a
// string rejects the whole answer. Capabilities may be null or absent; when given, they need both
// tools and input_image as booleans.
TEST_P(AskAIVoicesDecodeTest, ReadsOnlyAWellFormedVoicesObject)
{
    EXPECT_EQ(Info::decode(GetParam().body).has_value(), GetParam().decodes) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, AskAIVoicesDecodeTest,
    testing::Values(DecodeCase{R"({"voices":["a"],"instructions":null,"capabilities":null})", true},
                    DecodeCase{R"({"voices":[],"extra":1})", true},
                    DecodeCase{R"({"voices":["a",2]})", false},
                    DecodeCase{R"({"error":{"message":"x"}})", false},
                    DecodeCase{R"({"voices":["a"],"capabilities":{"tools":true}})", false},
                    DecodeCase{R"({"voices":["a"],"capabilities":{"tools":true,"input_image":"yes"}})", false},
                    DecodeCase{"<html>502</html>", false}));

class AskAIVoiceAdvancedVMTest : public testing::Test {
protected:
    AppViewFixture fixture;
    AskAIStore store{fixture.home.file(QStringLiteral("ask-ai.json"))};
    std::optional<AskAIEndpoint> endpoint;  // none: nothing is asked
    AskAIVoiceAdvancedVM vm{*fixture.services, store, [this] { return ready(endpoint); }};
};

TEST_F(AskAIVoiceAdvancedVMTest, VoiceOptionsKeepAStoredVoiceAndCapitaliseTheListed)
{
    using Options = QList<AskAIVoiceAdvancedVM::Option>;
    const QStringList voices{"alloy", "deep ocean"};
    EXPECT_EQ(AskAIVoiceAdvancedVM::voiceOptions(voices, QString()),
              (Options{{"", "Default"}, {"alloy", "Alloy"}, {"deep ocean", "Deep Ocean"}}));
    // The stored voice is not among the listed ones, so it is put in right after Default and keeps
    // its own spelling. The listed voices are capitalised only in their label; the value stays as
    // the server sent it.
    EXPECT_EQ(AskAIVoiceAdvancedVM::voiceOptions(voices, "ember"),
              (Options{{"", "Default"}, {"ember", "ember"}, {"alloy", "Alloy"}, {"deep ocean", "Deep Ocean"}}));
    // Each word gets a capital first letter and lower case for the rest, and the tab between words
    // is preserved.
    EXPECT_EQ(AskAIVoiceAdvancedVM::capitalized(QStringLiteral("mIXED\tcase words")), QStringLiteral("Mixed\tCase Words"));
}

struct BindingCase {
    std::optional<QString> entry;         // the model's own prompt before the write
    std::optional<QString> modelDefault;  // the server's recommended prompt
    // The text "<default>" is a marker that the test replaces with the prompt the server
    // recommended.
    const char* written;
    // No value means the model has no entry of its own; an empty string is an entry that was kept.
    std::optional<QString> entryAfter;
};

class AskAIModelPromptTest : public testing::TestWithParam<BindingCase> {};

TEST_P(AskAIModelPromptTest, EqualToTheDefaultRemovesTheEntryAndEmptyIsKept)
{
    // The recommended prompt arrives in a real answer: "m" has one, "silent-m"
    // an empty one, "plain-m" none.
    const BindingCase& c = GetParam();
    AppViewFixture fixture;
    AskAIStore store{fixture.home.file(QStringLiteral("ask-ai.json"))};
    DevServer server;
    const QString model = c.modelDefault ? (c.modelDefault->isEmpty() ? QStringLiteral("silent-m") : QStringLiteral("m"))
                                         : QStringLiteral("plain-m");
    store.update([&](AskAIPrefs& prefs) { prefs.talk.model = model; });
    const AskAIEndpoint endpoint{QStringLiteral("http"), QStringLiteral("127.0.0.1"), server.port(), std::nullopt, false};
    AskAIVoiceAdvancedVM vm{*fixture.services, store, [&] { return ready(endpoint); }};
    vm.start();
    ASSERT_TRUE(waitUntil([&] { return !vm.voices().isEmpty(); }));

    const QString defaultText = vm.modelDefault().value_or(QString());
    // Added after the load, so the read below shows that the model's own prompt wins over the
    // recommended one, which is used only when there is no entry.
    if (c.entry)
        store.update([&](AskAIPrefs& prefs) { prefs.talk.modelPrompts.insert(model, *c.entry); });
    EXPECT_EQ(vm.modelPrompt(model), c.entry.value_or(defaultText));
    const QString written = QString::fromUtf8(c.written) == QStringLiteral("<default>") ? defaultText
                                                                                         : QString::fromUtf8(c.written);
    vm.setModelPrompt(model, written);
    const auto& prompts = store.prefs().talk.modelPrompts;
    // Asks contains() first, because value() returns an empty string for a missing key and would
    // make a removed entry look like one kept empty.
    EXPECT_EQ(prompts.contains(model) ? std::optional(prompts.value(model)) : std::nullopt, c.entryAfter);
}

// The last two rows both write an empty prompt. Without a recommended prompt it is stored as an
// entry; with an empty recommended prompt it equals the default, so no entry remains.
INSTANTIATE_TEST_SUITE_P(
    Bindings, AskAIModelPromptTest,
    testing::Values(BindingCase{std::nullopt, QStringLiteral("recommended"), "<default>", std::nullopt},
                    BindingCase{QStringLiteral("mine"), QStringLiteral("recommended"), "<default>", std::nullopt},
                    BindingCase{std::nullopt, QStringLiteral("recommended"), "", QString()},
                    BindingCase{std::nullopt, QStringLiteral("recommended"), "changed", QStringLiteral("changed")},
                    BindingCase{std::nullopt, std::nullopt, "", QString()},
                    BindingCase{std::nullopt, QString(), "", std::nullopt}));

TEST_F(AskAIVoiceAdvancedVMTest, WithoutAnEndpointNothingIsKnownAndTheHintStaysEmpty)
{
    store.update([](AskAIPrefs& prefs) { prefs.talk.model = QStringLiteral("m"); });
    vm.start();
    EXPECT_TRUE(vm.voices().isEmpty());
    EXPECT_FALSE(vm.modelDefault());
    EXPECT_EQ(vm.modelPromptPlaceholder(), QString());
    EXPECT_EQ(vm.modelPrompt(QStringLiteral("m")), QString());
}

}

namespace {

TEST_F(AskAIVoiceAdvancedServerTest, TheLocalServerStartingOrStoppingLoadsAgain)
{
    choose(QStringLiteral("lfm-voice"));
    vm.start();
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("GET", "/v1/audio/voices").size() == 1 && !vm.isLoading(); }));
    fixture.services->setServerState(ServerProcess::State::running(4242));
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("GET", "/v1/audio/voices").size() == 2 && !vm.isLoading(); }));
    // A move between running and unresponsive is no change.
    fixture.services->setServerState(ServerProcess::State::unresponsive(4242));
    fixture.services->setServerState(ServerProcess::State::running(4242));
    // Gives a load that the state changes might have queued the chance to run, so the count of 2
    // below is not just taken too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestsTo("GET", "/v1/audio/voices").size(), 2);
    EXPECT_EQ(vm.voices().size(), 3);
}

}

namespace {

QCoro::Task<std::optional<AskAIEndpoint>> refused()
{
    // The co_return below is never reached, but it makes this function a coroutine. The exception
    // is therefore kept in the task and appears when the task is awaited, not at the call.
    throw std::runtime_error("The keyring is locked.");
    co_return std::nullopt;
}

TEST(AskAIVoiceAdvancedKeyringTest, AnUnreadableKeyringAsksNothingAndShowsNothing)
{
    AppViewFixture fixture;
    AskAIStore store{fixture.home.file(QStringLiteral("ask-ai.json"))};
    store.update([](AskAIPrefs& prefs) { prefs.talk.model = QStringLiteral("lfm-voice"); });
    AskAIVoiceAdvancedVM vm{*fixture.services, store, [] { return refused(); }};
    vm.start();
    QCoreApplication::processEvents();
    // The exception must also end the loading state; otherwise the settings would stay busy for as
    // long as the keyring is locked.
    EXPECT_FALSE(vm.isLoading());
    EXPECT_TRUE(vm.voices().isEmpty());
    EXPECT_FALSE(vm.capabilities());
}

}
