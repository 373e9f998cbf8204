/*
 * Drives the controller as the panel would, through drafts, pasted images and input commands, and
 * checks its state, the fake panel's calls and the requests that reach the development server.
 * Image loading and answers finish later on the event loop, so the tests wait with idle() after a
 * paste and with answered() after a submit. Checks made before such a wait look at the state in
 * between. The last part needs no server: it runs a table of drafts through the function that
 * picks the target command and model.
 */
#include "AskAIServerFixture.h"

#include "AskAI/AskAISubmission.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Lets the event loop run for a while.
void pause(qint64 milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The time limit is a second longer than the pause, so the wait ends by its condition and not
    // by the limit.
    waitUntil([&] { return clock.elapsed() >= milliseconds; }, std::chrono::milliseconds(milliseconds + 1000));
}

AskAIPreset preset(const QString& command, const QString& model = QStringLiteral("vision-model"))
{
    AskAIPreset made;
    made.id = QUuid::createUuid();
    made.command = command;
    made.model = model;
    return made;
}

QByteArray png(QColor colour)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A paste of `count` image files, as a file manager puts them on the clipboard.
std::unique_ptr<QMimeData> imageFiles(const TempHome& home, int count)
{
    // Counts on across calls, so a second paste in the same home gets new files: after picture-1
    // to picture-3 come picture-4 and up.
    static int made = 0;
    QList<QUrl> urls;
    for (int index = 0; index < count; ++index) {
        const QString path = home.file(QStringLiteral("picture-%1.png").arg(++made));
        // Hues go up in steps of 40, which stays within Qt's limit of 359 for up to nine pictures.
        TestFiles::writeText(path, png(QColor::fromHsv(index * 40, 200, 200)));
        urls << QUrl::fromLocalFile(path);
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

// The controller's input handling against the development server, whose
// model folders hold a text model and a vision model.
class AskAIControllerInput : public AskAIServerFixture {
protected:
    void SetUp() override
    {
        start([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("vision-model"); });
        // The fake panel is only made at the first show; before that fixture->panel is null, and
        // several tests use it directly.
        controller->showPanel(false);
    }

    void setPresets(const QStringList& commands)
    {
        fixture->setPrefs([&](AskAIPrefs& prefs) {
            prefs.presets.clear();
            for (const QString& command : commands)
                prefs.presets << preset(command);
        });
    }

    // Waits until no image is loading and no submit is under way, and gives false if that takes
    // more than 30 seconds.
    bool idle()
    {
        return waitUntil([&] { return controller->loadingAttachments() == 0 && !controller->isSubmitting(); }, 30s);
    }

    // An empty conversation does not count as answered, so this can follow submit() directly. It
    // looks at the last turn only: with an earlier finished turn it could return before a new one
    // has begun.
    bool answered()
    {
        return waitUntil([&] {
            const auto& turns = controller->conversation().turns();
            return !turns.isEmpty() && !turns.last().isStreaming;
        }, 30s);
    }

    qsizetype chatRequests() { return server.requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/chat/completions")).size(); }
};

TEST_F(AskAIControllerInput, SixSuggestionsAtMostAndTheSelectionWrapsBothWays)
{
    // The presets are given from g to a and expected from a to f, so the test covers the order as
    // well as the cut: g is the seventh and drops out.
    setPresets({QStringLiteral("g"), QStringLiteral("f"), QStringLiteral("e"), QStringLiteral("d"),
                QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")});
    controller->setDraft(QStringLiteral("/"));
    const QList<AskAIPreset> shown = controller->visibleSuggestions();
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown.first().command, QStringLiteral("a"));
    EXPECT_EQ(shown.last().command, QStringLiteral("f"));

    controller->handle(AskAIInputCommand::suggestionUp);
    EXPECT_EQ(controller->selectedSuggestion(), 5) << "up on the first selects the sixth";
    controller->handle(AskAIInputCommand::suggestionDown);
    EXPECT_EQ(controller->selectedSuggestion(), 0) << "down on the sixth selects the first";
    // Two steps down from the first row select index 2, which is "/c".
    controller->handle(AskAIInputCommand::suggestionDown);
    controller->handle(AskAIInputCommand::suggestionDown);

    // Cleared so that the comparison below sees only the calls made by accepting the suggestion.
    fixture->panel->calls.clear();
    controller->handle(AskAIInputCommand::acceptSuggestion);
    EXPECT_EQ(controller->draft(), QStringLiteral("/c "));
    EXPECT_TRUE(controller->visibleSuggestions().isEmpty());
    EXPECT_EQ(controller->selectedSuggestion(), 0);
    EXPECT_EQ(fixture->panel->calls, QStringList{QStringLiteral("focus")});

    controller->setDraft(QStringLiteral("/"));
    controller->acceptSuggestion(40);
    EXPECT_EQ(controller->draft(), QStringLiteral("/f ")) << "an index past the end takes the last row";
}

TEST_F(AskAIControllerInput, EscapeClosesTheSuggestionsThenStopsTheAnswerThenHidesThePanel)
{
    setPresets({QStringLiteral("fix"), QStringLiteral("find")});
    controller->setDraft(QStringLiteral("/fi"));
    // Moves the selection off the first row, so that the later check for 0 proves it was reset.
    controller->handle(AskAIInputCommand::suggestionDown);
    controller->handle(AskAIInputCommand::escape);
    EXPECT_TRUE(controller->visibleSuggestions().isEmpty());
    EXPECT_TRUE(controller->suggestionsDismissed());
    EXPECT_TRUE(fixture->panel->visible) << "the first Escape only closes the list";
    controller->setDraft(QStringLiteral("/f"));
    EXPECT_EQ(controller->visibleSuggestions().size(), 2) << "typing brings the list back";
    EXPECT_EQ(controller->selectedSuggestion(), 0);

    controller->handle(AskAIInputCommand::escape);
    // The answer has to be still running when the next Escape arrives, which is why another model
    // is chosen here.
    fixture->setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("slow"); });
    controller->setDraft(QStringLiteral("count slowly"));
    controller->submit();
    ASSERT_TRUE(waitUntil([&] { return controller->conversation().isStreaming(); }));
    controller->handle(AskAIInputCommand::escape);
    EXPECT_FALSE(controller->conversation().isStreaming());
    EXPECT_TRUE(controller->conversation().turns().last().wasStopped);
    EXPECT_TRUE(fixture->panel->visible) << "stopping keeps the panel open";

    controller->handle(AskAIInputCommand::escape);
    EXPECT_FALSE(fixture->panel->visible);
    // The fake panel records "hide animated" when asked to fade, so the plain word shows which way
    // was taken.
    EXPECT_EQ(fixture->panel->calls.last(), QStringLiteral("hide")) << "hidden without the fade";
}

TEST_F(AskAIControllerInput, ANewConversationKeepsTheDraftAndTheAttachments)
{
    controller->setDraft(QStringLiteral("first"));
    controller->submit();
    ASSERT_TRUE(answered());
    auto paste = imageFiles(fixture->home, 1);
    ASSERT_TRUE(controller->attachImages(*paste));
    ASSERT_TRUE(idle());
    ASSERT_EQ(controller->attachments().size(), 1);
    // No preset has this command, so submitting it leaves a notice and keeps the draft. The new
    // conversation then has a notice to clear and a draft to keep.
    controller->setDraft(QStringLiteral("/nope"));
    controller->submit();
    ASSERT_TRUE(controller->notice());

    controller->handle(AskAIInputCommand::newConversation);
    EXPECT_TRUE(controller->conversation().turns().isEmpty());
    EXPECT_FALSE(controller->notice());
    EXPECT_EQ(controller->draft(), QStringLiteral("/nope"));
    EXPECT_EQ(controller->attachments().size(), 1);
}

TEST_F(AskAIControllerInput, PastedImagesStopAtFourWithANotice)
{
    auto first = imageFiles(fixture->home, 3);
    ASSERT_TRUE(controller->attachImages(*first));
    ASSERT_TRUE(idle());
    ASSERT_EQ(controller->attachments().size(), 3);
    EXPECT_FALSE(controller->notice());

    auto second = imageFiles(fixture->home, 3);
    // Only one of the three still fits beside the three already attached. The paste nevertheless
    // counts as handled, so the result is true.
    ASSERT_TRUE(controller->attachImages(*second));
    ASSERT_TRUE(idle());
    EXPECT_EQ(controller->attachments().size(), 4);
    EXPECT_EQ(controller->notice(), AskAINotice::tooManyImages(4));
    EXPECT_EQ(controller->notice()->text, QStringLiteral("You can attach up to 4 images."));

    controller->removeAttachment(controller->attachments().first().id);
    EXPECT_EQ(controller->attachments().size(), 3);

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    // False tells the caller that the paste held no images; the attachments stay as they were.
    EXPECT_FALSE(controller->attachImages(text)) << "text is pasted as text";
    EXPECT_EQ(controller->attachments().size(), 3);
}

TEST_F(AskAIControllerInput, ImagesForATextModelAreRefusedAndNoWaitingQuestionIsSent)
{
    // A text model the panel's list, read when it opened, does not hold yet:
    // its type is only learnt after the paste, while the question waits.
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/models")).isEmpty(); }, 30s));
    // The model list has to be answered before the new folder is written, or it could already
    // contain the new model.
    ASSERT_TRUE(server.waitUntilAnswered());
    TestFiles::writeText(server.basePath() + QStringLiteral("/models/new-text-model/config.json"),
                         R"({"model_type": "llama"})");
    fixture->setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("new-text-model"); });
    server.clearRequests();
    auto paste = imageFiles(fixture->home, 1);
    ASSERT_TRUE(controller->attachImages(*paste));
    // The event loop has not run since the paste, so the image is still loading and the submit
    // below has to wait for it.
    EXPECT_EQ(controller->loadingAttachments(), 1);
    controller->setDraft(QStringLiteral("what is this"));
    controller->submit();
    EXPECT_TRUE(controller->submitAfterAttachments());
    ASSERT_TRUE(idle());
    EXPECT_EQ(controller->notice(), AskAINotice::modelNoImages(QStringLiteral("new-text-model")));
    EXPECT_TRUE(controller->attachments().isEmpty());
    EXPECT_FALSE(controller->submitAfterAttachments());
    // A question sent by mistake would need a moment to reach the server, so the count is only
    // taken after a pause.
    pause(200);
    EXPECT_EQ(chatRequests(), 0);
    // The refusal drops the image but leaves the question in the draft, where the user can send it
    // again.
    EXPECT_EQ(controller->draft(), QStringLiteral("what is this"));
}

TEST_F(AskAIControllerInput, AQuestionSubmittedWhileImagesArePreparedGoesOutWithThem)
{
    server.clearRequests();
    auto paste = imageFiles(fixture->home, 2);
    // Returns while both images are still loading, so the submit two lines down comes too early to
    // send them.
    ASSERT_TRUE(controller->attachImages(*paste));
    controller->setDraft(QStringLiteral("describe these"));
    controller->submit();
    EXPECT_EQ(chatRequests(), 0) << "nothing goes out before the images are ready";
    ASSERT_TRUE(answered());
    const AskAIConversation::Turn& turn = controller->conversation().turns().last();
    EXPECT_EQ(turn.question, QStringLiteral("describe these"));
    // The images now belong to the turn and have left the attachments, so the next question would
    // not carry them again.
    EXPECT_EQ(turn.images.size(), 2);
    EXPECT_TRUE(controller->attachments().isEmpty());
    EXPECT_EQ(chatRequests(), 1);
}

TEST_F(AskAIControllerInput, AnImageWithoutAModelToGoToIsNotAttached)
{
    controller->setDraft(QStringLiteral("/unknown question"));
    auto paste = imageFiles(fixture->home, 1);
    // True even though nothing gets attached: the paste did hold images and was dealt with by the
    // notice. No wait is needed, since loading never starts.
    EXPECT_TRUE(controller->attachImages(*paste));
    EXPECT_EQ(controller->notice(), AskAINotice::unknownPreset(QStringLiteral("unknown")));
    EXPECT_EQ(controller->loadingAttachments(), 0);
    EXPECT_TRUE(controller->attachments().isEmpty());
}

TEST_F(AskAIControllerInput, ASecondCopyKeepsTheConfirmationForItsOwnFullTime)
{
    controller->copyLastAnswer();
    EXPECT_FALSE(controller->showsCopied()) << "nothing to copy, nothing confirmed";

    // The outer spaces are expected to be gone from the copied text. The test relies on the
    // server's answer repeating the question.
    controller->setDraft(QStringLiteral("  copy me please  "));
    controller->submit();
    ASSERT_TRUE(answered());
    QElapsedTimer clock;
    clock.start();
    controller->handle(AskAIInputCommand::copyLastAnswer);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copy me please"));
    EXPECT_TRUE(controller->showsCopied());
    pause(1000);
    controller->copyLastAnswer();
    const qint64 second = clock.elapsed();
    // Waits until 1700 ms after the first copy. The second came at about 1000 ms, so a
    // confirmation that ended with the first copy's time would be gone by now, while the second's
    // own time runs to about 2450 ms.
    pause(int(1700 - clock.elapsed()));
    EXPECT_TRUE(controller->showsCopied()) << "the first copy's timer does not end the second's confirmation";
    ASSERT_TRUE(waitUntil([&] { return !controller->showsCopied(); }, 3s));
    EXPECT_GE(clock.elapsed() - second, 1450);
}

struct TargetCase {
    const char* draft;
    bool running;  // a conversation under /fix with "fix-model" runs
    const char* defaultModel;
    // No value means the draft has nowhere to go, which differs from a target whose model is
    // empty.
    std::optional<AskAIPendingTarget> target;
};

class PendingTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(PendingTarget, NamesTheCommandAndModelTheDraftWouldGoTo)
{
    const TargetCase& c = GetParam();
    AskAIPrefs prefs;
    prefs.defaultModel = QString::fromUtf8(c.defaultModel);
    prefs.presets = {preset(QStringLiteral("fix"), QStringLiteral("fix-model")), preset(QStringLiteral("bare"), {})};
    AskAISubmission::Running running;
    // Left at its default, the running state stands for no conversation.
    if (c.running) {
        running.profile = AskAIProfile{QStringLiteral("fix-model"), {}, false, false, {}};
        running.command = QStringLiteral("fix");
    }
    EXPECT_EQ(AskAISubmission::pendingTarget(QString::fromUtf8(c.draft), prefs, running), c.target) << c.draft;
}

// Expected in two rows that reach it differently: by typing "/fix", and by a plain draft that
// follows the running conversation.
const AskAIPendingTarget fixTarget{QStringLiteral("fix"), QStringLiteral("fix-model")};

// A command in the draft decides first. "/bare" keeps its empty model and does not take the
// default "d", and an unknown command gives no target even while a conversation runs. A plain
// draft goes to the running conversation, otherwise to the default model without a command, and
// with an empty default to nothing.
INSTANTIATE_TEST_SUITE_P(
    Drafts, PendingTarget,
    testing::Values(TargetCase{"/fix this", false, "", fixTarget},
                    TargetCase{"/bare text", false, "d", AskAIPendingTarget{QStringLiteral("bare"), {}}},
                    TargetCase{"/nothing here", true, "d", std::nullopt},
                    TargetCase{"plain", true, "d", fixTarget},
                    TargetCase{"plain", false, "d", AskAIPendingTarget{std::nullopt, QStringLiteral("d")}},
                    TargetCase{"plain", false, "", std::nullopt}));

}
