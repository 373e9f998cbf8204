/*
 * Tests what becomes of a draft when it is sent, on two levels. A table drives resolveSend alone:
 * draft, preferences and running conversation go in, and a pending send, a notice or nothing comes
 * out. The later tests submit through a controller to a local development server, then look at the
 * requests that arrived, the notice, and what is left of the draft and the images. Work goes on
 * after submit() returns, so most checks wait for a condition first, and the request log is
 * cleared before model list requests are counted.
 */
#include "AskAIServerFixture.h"

#include "AskAI/AskAISubmission.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Resolution = AskAISubmission::Resolution;

// Each call makes a new id, so two presets made from the same arguments are unequal. Their
// profiles still compare equal, because a profile holds model, prompt, switches and tools but no
// id. The expected values in the table depend on this.
AskAIPreset preset(const char* command, const char* model)
{
    AskAIPreset made;
    made.id = QUuid::createUuid();
    made.command = QString::fromUtf8(command);
    made.model = QString::fromUtf8(model);
    made.systemPrompt = QStringLiteral("Translate.");
    return made;
}

// Both presets are there in each row. The empty model of "bare" isn't filled in from defaultModel;
// using that preset ends in a notice.
AskAIPrefs prefsWith(const char* defaultModel)
{
    AskAIPrefs prefs;
    prefs.defaultModel = QString::fromUtf8(defaultModel);
    prefs.presets = {preset("tr", "vision-model"), preset("bare", "")};
    return prefs;
}

// Stands for the conversation under way. Its model and prompt occur in neither the presets nor the
// defaults, so a result that holds them can only have come from the running conversation.
const AskAIProfile runningProfile{QStringLiteral("stored-model"), QStringLiteral("Old."), false, false, {}};

// One row of the table. GoogleTest builds the test's name from name, so it must be unique and made
// of letters and digits. runningCommand is read only when running is true; left unset, it means a
// conversation that wasn't begun with a preset.
struct ResolveCase {
    const char* name;
    const char* draft;
    bool hasImages;
    const char* defaultModel;
    bool running;
    std::optional<QString> runningCommand;
    Resolution expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name
// instead of the bytes of the struct.
void PrintTo(const ResolveCase& row, std::ostream* out) { *out << row.name; }

class ResolveSend : public testing::TestWithParam<ResolveCase> {};

// A leading slash picks a preset by its command, and the rest is the body: "/tr hallo" gives the
// command "tr" and the text "hallo". The body may be empty only if an image comes along. An
// unknown command or a preset without a model gives a notice, even though a default model is set.
TEST_P(ResolveSend, DecidesTheProfileOrTheNotice)
{
    const ResolveCase row = GetParam();
    AskAISubmission::Running running;
    // Left as constructed, running means that there is no conversation to follow up.
    if (row.running) {
        running.profile = runningProfile;
        running.command = row.runningCommand;
    }
    const Resolution got = AskAISubmission::resolveSend(QString::fromUtf8(row.draft), row.hasImages,
                                                        prefsWith(row.defaultModel), running);
    EXPECT_EQ(got, row.expected);
}

// In the rows below, starts is true where the draft begins a new conversation and false where it
// continues the running one. A preset command begins a new one even while its own conversation is
// running.
AskAIPendingSend sendOf(AskAIProfile profile, std::optional<QString> command, const char* text, bool starts)
{
    return {std::move(profile), std::move(command), QString::fromUtf8(text), starts};
}

const AskAIProfile trProfile = AskAIProfile::fromPreset(preset("tr", "vision-model"));
AskAIProfile defaultsOf(const char* model) { return AskAIProfile::fromDefaults(prefsWith(model)); }

// A follow-up under a preset uses that preset as it is now, or the stored profile once the preset
// is gone. Without a preset it uses the current defaults, and falls back to the stored profile if
// there is no default model. So "hi" goes out under "new-model" although the conversation began
// with "stored-model". Text is trimmed, "  hi  " to "hi"; spaces alone give neither a send nor a
// notice.
INSTANTIATE_TEST_SUITE_P(
    Drafts, ResolveSend,
    testing::Values(
        ResolveCase{"PresetWithoutBody", "/tr", false, "m", false, {}, AskAINotice::emptyBody("tr")},
        ResolveCase{"PresetWithOnlyAnImage", "/tr", true, "m", false, {}, sendOf(trProfile, "tr", "", true)},
        ResolveCase{"PresetAlwaysBeginsAfresh", "/tr hallo", false, "m", true, QStringLiteral("tr"),
                    sendOf(trProfile, "tr", "hallo", true)},
        ResolveCase{"PresetWithoutModel", "/bare text", false, "m", false, {}, AskAINotice::missingModel()},
        ResolveCase{"UnknownCommand", "/nope text", false, "m", false, {}, AskAINotice::unknownPreset("nope")},
        ResolveCase{"OnlySpaces", "   ", false, "m", false, {}, std::monostate()},
        ResolveCase{"NoDefaultModel", "hi", false, "", false, {}, AskAINotice::noDefaultModel()},
        ResolveCase{"NoDefaultModelButRunning", "hi", false, "", true, {}, sendOf(runningProfile, {}, "hi", false)},
        ResolveCase{"FollowUpTakesTheCurrentDefaults", "hi", false, "new-model", true, {},
                    sendOf(defaultsOf("new-model"), {}, "hi", false)},
        ResolveCase{"FollowUpUnderItsPreset", "more", false, "m", true, QStringLiteral("tr"),
                    sendOf(trProfile, QStringLiteral("tr"), "more", false)},
        ResolveCase{"FollowUpOfADeletedPreset", "more", false, "m", true, QStringLiteral("gone"),
                    sendOf(runningProfile, QStringLiteral("gone"), "more", false)},
        ResolveCase{"PlainQuestion", "  hi  ", false, "m", false, {}, sendOf(defaultsOf("m"), {}, "hi", true)},
        ResolveCase{"OnlyAnImage", "", true, "m", false, {}, sendOf(defaultsOf("m"), {}, "", true)}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(AskAISubmissionLimits, PowerLimitIsClampedAndOnlySentWhenSwitchedOn)
{
    // The limit is held between 2 and 1000 watts: 1 is raised to 2, 1001 and 5000 are lowered to
    // 1000, and both bounds pass unchanged. Switched off, the result is no value rather than 0,
    // although 5000 is still stored from the last row.
    const std::vector<std::pair<qint64, qint64>> table{{1, 2}, {2, 2}, {10, 10}, {1000, 1000}, {1001, 1000},
                                                        {5000, 1000}};
    AskAIPrefs prefs;
    prefs.gpuPowerLimitEnabled = true;
    for (const auto& [watts, sent] : table) {
        prefs.gpuPowerLimitWatts = watts;
        EXPECT_EQ(AskAISubmission::powerLimit(prefs), sent) << watts;
    }
    prefs.gpuPowerLimitEnabled = false;
    EXPECT_EQ(AskAISubmission::powerLimit(prefs), std::nullopt);
}

// Questions submitted through the controller to the development server, whose
// model folders hold a text model and a vision model.
class AskAISubmitTest : public AskAIServerFixture {
protected:
    void SetUp() override
    {
        // The base fixture never calls start() itself, so without this the controller pointer
        // would stay null in each test.
        start([](AskAIPrefs& prefs) {
            prefs.defaultModel = QStringLiteral("text-model");
            prefs.presets = {preset("look", "vision-model")};
        });
    }

    static AskAIImage image()
    {
        // Encodes a small picture in memory, so that makeNow gets genuine PNG data without a
        // fixture file. The buffer has to be open for writing before save() can fill the byte
        // array.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return *AskAIImage::makeNow(AskAIImage::Source::bytes(png), 64);
    }

    // Model lists can be fetched from two paths. Their sum catches a request to either one.
    qsizetype modelListRequests()
    {
        return server.requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/models")).size() +
               server.requestsTo(QStringLiteral("GET"), QStringLiteral("/v1/models/status")).size();
    }

    // The server keeps request bodies as text, so they are parsed again here. A body that isn't a
    // JSON object shows up as an empty object.
    QList<QJsonObject> chatBodies()
    {
        QList<QJsonObject> bodies;
        for (const QJsonObject& request : server.requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/chat/completions")))
            bodies << QJsonDocument::fromJson(request[QStringLiteral("body")].toString().toUtf8()).object();
        return bodies;
    }

    bool answered()
    {
        // A conversation without turns counts as unanswered, so the wait also covers the time
        // before the first turn appears.
        return waitUntil([&] {
            const auto& turns = controller->conversation().turns();
            return !turns.isEmpty() && !turns.last().isStreaming;
        }, 30s);
    }
};

TEST_F(AskAISubmitTest, APlainQuestionGoesOutWithoutAModelListAndClearsTheDraft)
{
    fixture->setPrefs([](AskAIPrefs& prefs) {
        prefs.gpuPowerLimitEnabled = true;
        prefs.gpuPowerLimitWatts = 1;
    });
    // Drops what start-up requested, so that the counts below cover this question only.
    server.clearRequests();
    controller->setDraft(QStringLiteral("hello there"));
    controller->submit();
    // Checked before any waiting: submit() itself empties the draft of a plain question, not the
    // arrival of the answer.
    EXPECT_EQ(controller->draft(), QString());
    ASSERT_TRUE(answered());
    EXPECT_EQ(controller->conversation().turns().last().answer, QStringLiteral("hello there"));
    EXPECT_EQ(modelListRequests(), 0);
    const QList<QJsonObject> bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0][QStringLiteral("model")].toString(), QStringLiteral("text-model"));
    // The stored 1 goes out as 2, the lower bound that powerLimit() applies.
    EXPECT_EQ(bodies[0][QStringLiteral("gpu_power_limit_w")].toInteger(), 2);
}

TEST_F(AskAISubmitTest, ImagesGoOnlyToAModelTheServerListsAsVision)
{
    const AskAIImage picture = image();
    // Same pixels as the first picture, so removing the sent one must not go by content.
    const AskAIImage later = image();
    controller->setAttachments({picture});
    controller->setDraft(QStringLiteral("/look what is this?"));
    controller->submit();
    ASSERT_TRUE(controller->isSubmitting()) << "the model's type is looked up first";
    // The question was fixed when submit() was called. Images and text added during the lookup
    // aren't part of it and must survive the clean-up after the send.
    controller->setAttachments({picture, later});
    controller->setDraft(QStringLiteral("typed meanwhile"));
    ASSERT_TRUE(answered());
    EXPECT_FALSE(controller->notice());
    EXPECT_EQ(controller->attachments(), QList<AskAIImage>{later}) << "only the sent image is removed";
    EXPECT_EQ(controller->draft(), QStringLiteral("typed meanwhile"));
    EXPECT_EQ(chatBodies().last()[QStringLiteral("model")].toString(), QStringLiteral("vision-model"));

    // Without the reset the next draft would be a follow-up under "look" and would take the vision
    // model again.
    controller->conversation().reset();  // a plain question now goes to the default text model
    controller->setDraft(QStringLiteral("what is this?"));
    controller->submit();
    ASSERT_TRUE(waitUntil([&] { return !controller->isSubmitting(); }));
    EXPECT_EQ(controller->notice(), AskAINotice::modelNoImages(QStringLiteral("text-model")));
    EXPECT_EQ(controller->draft(), QStringLiteral("what is this?")) << "a refusal keeps the draft";
    EXPECT_EQ(controller->attachments(), QList<AskAIImage>{later});
}

TEST_F(AskAISubmitTest, AnUnlistedModelIsReportedAfterOneReloadOfTheList)
{
    fixture->setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("ghost"); });
    // The list has to be loaded before the log is cleared. Then "ghost" is missing from a filled
    // cache, and the single request counted below is a reload, not the first load.
    controller->showPanel(false);
    ASSERT_TRUE(waitUntil([&] { return !controller->modelTypes().isEmpty(); })) << "showing fills the cache";
    server.clearRequests();
    // The image is what makes the model's type matter; a plain question goes out without looking
    // it up.
    controller->setAttachments({image()});
    controller->submit();
    ASSERT_TRUE(waitUntil([&] { return controller->notice().has_value(); }));
    EXPECT_EQ(controller->notice(), AskAINotice::modelTypeUnknown(QStringLiteral("ghost")));
    EXPECT_EQ(modelListRequests(), 1);
}

TEST_F(AskAISubmitTest, AnotherServerWithoutAddressIsRefused)
{
    fixture->setPrefs([](AskAIPrefs& prefs) { prefs.serverMode = AskAIServerMode::remote; });
    controller->setDraft(QStringLiteral("hi"));
    controller->submit();
    ASSERT_TRUE(waitUntil([&] { return controller->notice().has_value(); }));
    EXPECT_EQ(controller->notice(), AskAINotice::noServerAddress());

    controller->setAttachments({image()});
    controller->submit();
    // The notice of the first refusal could satisfy a wait for any notice at once, so this waits
    // for the end of the submission instead.
    ASSERT_TRUE(waitUntil([&] { return !controller->isSubmitting(); }));
    EXPECT_EQ(controller->notice(), AskAINotice::modelTypeUnknown(QStringLiteral("text-model")))
        << "with images the model check comes first";
    EXPECT_EQ(controller->draft(), QStringLiteral("hi"));
}

TEST_F(AskAISubmitTest, ANewRemoteKeyEmptiesTheModelTypeCache)
{
    // The development server plays the remote one here, reached through its loopback address and
    // its own key.
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    fixture->remoteKey = QStringLiteral("ask-key");
    fixture->setPrefs([&](AskAIPrefs& prefs) {
        prefs.serverMode = AskAIServerMode::remote;
        prefs.remoteAddress = address;
    });
    // The panel reads the key it needs when it is shown.
    controller->showPanel(false);
    ASSERT_TRUE(waitUntil([&] { return controller->modelTypes().value(QStringLiteral("vision-model")) == "vlm"; }));
    EXPECT_EQ(controller->currentEndpoint()->apiKey, QStringLiteral("ask-key"));

    fixture->remoteKey = QStringLiteral("other-key");
    // Changing the fixture's key tells the controller nothing by itself; this call is the
    // notification.
    controller->remoteKeyChanged();
    server.clearRequests();
    controller->setDraft(QStringLiteral("hi"));
    controller->submit();
    // Nothing waits between submit() and these checks, so the new key and the emptied cache must
    // be in place when it returns.
    EXPECT_EQ(controller->currentEndpoint()->apiKey, QStringLiteral("other-key")) << "the question reads the new key";
    EXPECT_TRUE(controller->modelTypes().isEmpty()) << "a cache filled with another key is never used";
}

}
