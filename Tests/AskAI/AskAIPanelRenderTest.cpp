/*
 * Draws the AskAI panel's view in light and dark and checks how its parts are placed. The tests
 * change the prefs, draft and conversation through a shared controller, which talks to a
 * development server started for the test. The render helper then builds a new view per
 * appearance, lets it lay itself out, fixes its height, saves an image and runs an optional check.
 * What a picture shows therefore comes from the controller's state, so the order of steps within a
 * test matters. The tests of the voice button, the prompt and the long answer build their views
 * themselves because they change something while the view is alive.
 */
#include "AskAIControllerFixture.h"

#include "AskAI/AskAIPanelGeometry.h"
#include "AskAI/Views/AskAIKeyHints.h"
#include "AskAI/Views/AskAIPanelIconButton.h"
#include "AskAI/Views/AskAIPanelView.h"
#include "AskAI/Views/AskAIPanelWindow.h"
#include "AskAI/Views/AskAITurnView.h"
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/MarkdownView.h"

#include "AppView/ScreenRender.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Theme/Appearance.h"

#include "AskAI/Views/AskAIInputView.h"
#include "Theme/ThemeText.h"

#include <QBuffer>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Prose, a table, a fenced code block and a closing paragraph, so the echoed answer brings several
// kinds of Markdown block into one picture.
const char* answerWithTableAndCode =
    "Here is the comparison:\n\n| Model | Size |\n|---|---|\n| tiny | 1 GB |\n| large | 40 GB |\n\n"
    "```python\nprint(\"hello\")\n```\n\nThat is all.";

// The panel's content in its states, against the development server's echo
// model (it answers with the question), in both appearances.
class AskAIPanelRender : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the fixture needs the server's
    // port, and the server must outlive the controller that talks to it.
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("ask-key")}};
    AskAIControllerFixture fixture{server.port()};
    AskAIController& controller = *fixture.controller;

    void SetUp() override
    {
        // The prefs are in place before the controller starts, so it starts enabled and with a
        // model to ask.
        fixture.setPrefs([](AskAIPrefs& prefs) {
            prefs.enabled = true;
            prefs.defaultModel = QStringLiteral("echo");
        });
        fixture.startController();
    }

    // Sends one question and returns when its turn has stopped streaming, whether it ended well or
    // with an error. The model stays the default afterwards, so later steps of the test inherit
    // it. A failed assertion here leaves only this helper; the calling test runs on.
    void ask(const char* model, const char* question)
    {
        fixture.setPrefs([&](AskAIPrefs& prefs) { prefs.defaultModel = QString::fromUtf8(model); });
        controller.setDraft(QString::fromUtf8(question));
        controller.submit();
        // The empty check comes first because last() needs at least one turn. A draft that is
        // refused adds no turn, so on a new conversation the wait would fail after 30 seconds.
        ASSERT_TRUE(waitUntil([&] {
            const auto& turns = controller.conversation().turns();
            return !turns.isEmpty() && !turns.last().isStreaming;
        }, 30s));
    }

    // Saves one image per appearance, named after the state and the scheme, such as
    // askai-panel-empty-dark. The check runs once for each appearance, on the view at its final
    // size.
    void render(const char* name, int width = 680, const std::function<void(AskAIPanelView&)>& check = {})
    {
        controller.updatePanelLayout(width, controller.maxPanelHeight());
        for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            // Declared before the view, so the appearance is in force while the view is built and
            // is still there when the view is destroyed.
            Appearance look(scheme, false);
            AskAIPanelView view(controller, {});
            view.setFixedWidth(width);
            QCoreApplication::processEvents();
            const QString file = QStringLiteral("askai-panel-%1-%2")
                                     .arg(QString::fromUtf8(name),
                                          scheme == Appearance::Scheme::dark ? QStringLiteral("dark")
                                                                             : QStringLiteral("light"));
            // Shown, as in the panel's window: the prompt measures its text once
            // it has its width, and the column's height is then set from it.
            view.show();
            // Laying out can post further events, such as a new height once the text is measured.
            // Reading the preferred height before these have run could give a panel of the wrong
            // size.
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
            const int height = view.preferredHeight();
            view.setFixedHeight(height);
            renderScreen(view, QSize(width, height), file);
            if (check)
                check(view);
        }
    }
};

// The empty panel has to come first, since nothing has been asked yet; the notice and the answer
// then build on the same controller.
TEST_F(AskAIPanelRender, EmptyWithANoticeAndWithAnAnswer)
{
    render("empty");

    controller.setDraft(QStringLiteral("/nope what"));
    controller.submit();
    // No preset is defined, so /nope is an unknown command: submitting it leaves a notice, without
    // which the next picture would show the wrong state.
    ASSERT_TRUE(controller.notice());
    render("notice");

    ask("echo", answerWithTableAndCode);
    ASSERT_TRUE(controller.conversation().turns().last().answer.contains(QStringLiteral("print(\"hello\")")));
    render("answer");
}

TEST_F(AskAIPanelRender, APresetDraftNamesItsTargetAndACopyIsConfirmed)
{
    AskAIPreset fix;
    fix.id = QUuid::createUuid();
    fix.command = QStringLiteral("fix");
    fix.model = QStringLiteral("Qwen3-Coder-30B-A3B-Instruct-4bit");
    fixture.setPrefs([&](AskAIPrefs& prefs) { prefs.presets = {fix}; });
    // The question goes first: ask() overwrites the draft, and copying needs a finished answer.
    // The preset draft set afterwards is what makes the footer name a target.
    ask("echo", "Copy this line.");
    controller.setDraft(QStringLiteral("/fix tighten this paragraph"));
    controller.copyLastAnswer();
    ASSERT_TRUE(controller.showsCopied());
    render("target");
}

// The footer of the narrowest panel: the longest key hints beside the target
// and the copy confirmation stay on one line within the panel, cut at the end.
TEST_F(AskAIPanelRender, TheFooterFitsTheNarrowestPanel)
{
    const int narrowest = int(AskAIPanelGeometry::minWidth);
    const auto footerFits = [](AskAIPanelView& view) {
        const AskAIKeyHints& hints = *view.keyHints();
        const QString shown = hints.shownText();
        EXPECT_FALSE(shown.isEmpty());
        // The hints may be cut, but what is shown must be the beginning of the full text, not a
        // rearranged or shortened wording.
        EXPECT_TRUE(hints.text().startsWith(shown)) << shown.toStdString();
        // Hints are separated by three spaces, so a cut is right only where the remainder starts
        // with them. From "Enter Send   Esc Close", showing "Enter Send" passes, while "Enter Se"
        // leaves "nd   Esc Close" and fails.
        EXPECT_TRUE(shown == hints.text() || hints.text().mid(shown.size()).startsWith(QStringLiteral("   ")))
            << "whole hints only: " << shown.toStdString();
        const QWidget& footer = *hints.parentWidget();
        // Direct children are the footer's own parts. Each visible one is mapped into the view's
        // coordinates, so a part pushed past the panel's edge is caught even if it still lies
        // inside the footer.
        for (const QWidget* part : footer.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisibleTo(&view)) {
                EXPECT_TRUE(view.rect().contains(QRect(part->mapTo(&view, QPoint(0, 0)), part->size())));
            }
        // The target keeps a readable share, the confirmation all of its text.
        for (const ThemeText* text : footer.findChildren<ThemeText*>())
            if (text->isVisibleTo(&view) && text != &hints) {
                // A text that wants 45 must get the full 45, while one that wants 200 must keep at
                // least 60. The hints are left out because they are the part that gives way.
                EXPECT_GE(text->width(), std::min(text->sizeHint().width(), 60)) << text->text().toStdString();
            }
    };
    render("narrow-idle", narrowest, footerFits);
    // Sending on Enter adds the Shift+Enter hint, which makes the row longer and the fit harder.
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.sendOnEnter = true; });
    ask("echo", "Copy this line.");
    render("narrow-conversation", narrowest, footerFits);

    AskAIPreset fix;
    fix.id = QUuid::createUuid();
    fix.command = QStringLiteral("fix");
    fix.model = QStringLiteral("Qwen3-Coder-30B-A3B-Instruct-4bit");
    fixture.setPrefs([&](AskAIPrefs& prefs) { prefs.presets = {fix}; });
    // Set after the earlier ask(), whose answer is still there to be copied, so target,
    // confirmation and hints compete for the same narrow row.
    controller.setDraft(QStringLiteral("/fix tighten this paragraph"));
    controller.copyLastAnswer();
    ASSERT_TRUE(controller.showsCopied());
    render("narrow-target", narrowest, footerFits);
}

TEST_F(AskAIPanelRender, ASlashShowsThePresetSuggestionsUnderTheAttachedImages)
{
    QList<AskAIPreset> presets;
    for (const char* command : {"fix", "translate", "summarize", "explain"}) {
        AskAIPreset preset;
        preset.command = QString::fromLatin1(command);
        // The command fills the placeholder, giving for example "You fix the text you are given,
        // keeping its meaning."
        preset.systemPrompt = QStringLiteral("You %1 the text you are given, keeping its meaning.").arg(preset.command);
        presets.append(preset);
    }
    fixture.setPrefs([&](AskAIPrefs& prefs) { prefs.presets = presets; });
    QList<AskAIImage> images;
    // Two plain colours make the attached pictures easy to tell apart in the rendered image.
    for (const QColor& colour : {QColor(0x3a7bd5), QColor(0xf4a261)}) {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray png;
        // The buffer writes straight into png, so the picture goes through real PNG bytes in
        // memory and needs no file.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        images.append(*AskAIImage::makeNow(AskAIImage::Source::bytes(png), AskAIController::attachmentPixels));
    }
    controller.setAttachments(images);
    controller.setDraft(QStringLiteral("/"));
    // A bare slash has no letters to narrow the list, so the four presets are expected to be
    // offered.
    ASSERT_EQ(controller.visibleSuggestions().size(), 4);
    render("suggestions");
}

TEST_F(AskAIPanelRender, ALongPromptGrowsToEightLinesAndScrolls)
{
    QString draft;
    for (int line = 1; line <= 10; ++line)
        draft += QStringLiteral("Line %1 of a long prompt that the field wraps and scrolls\n").arg(line);
    // Without trimming, the final newline would add an empty eleventh line. Ten lines are already
    // more than the eight the field grows to.
    controller.setDraft(draft.trimmed());
    render("long-prompt");
}

// A server that cuts its stream inside characters: the answer shows each once and whole.
TEST_F(AskAIPanelRender, AnAnswerCutInsideCharactersShowsThemWhole)
{
    // The seven letters put the emoji's two UTF-16 units at positions 7 and 8, so a cut after
    // eight units falls inside it. The Devanagari signs and the two-part flag add characters made
    // of several code points.
    const char* question = "abcdefg😀 ok नमस्ते 🇮🇳 end";
    ask("utf16-cut-8", question);
    // Comparing the whole string catches a character that was lost, doubled or replaced at a cut.
    EXPECT_EQ(controller.conversation().turns().last().answer, QString::fromUtf8(question));
    render("cut-characters");
}

TEST_F(AskAIPanelRender, AnErrorShowsUnderItsQuestion)
{
    ask("error-midstream", "Tell me a story");
    // ask() returns for a failed turn too, as it waits for the streaming to end; this makes sure
    // that the turn did end in an error.
    ASSERT_TRUE(controller.conversation().turns().last().error);
    render("error");
}

// The footer keeps the hints and the gear at its right end in every state:
// with a target, without one (a first run with no model, an unknown command),
// with the voice button, and with the copy confirmation.
TEST_F(AskAIPanelRender, TheFooterKeepsTheHintsAndTheGearAtTheRightInEveryState)
{
    const auto atTheRight = [](AskAIPanelView& view) {
        const AskAIKeyHints& hints = *view.keyHints();
        const QWidget& footer = *hints.parentWidget();
        const AskAIPanelIconButton* gear = nullptr;
        // The gear is recognised by its tooltip, so changing that wording makes the search fail
        // here.
        for (const AskAIPanelIconButton* button : footer.findChildren<AskAIPanelIconButton*>())
            if (button->toolTip() == QStringLiteral("Open Settings"))
                gear = button;
        ASSERT_TRUE(gear);
        // QRect::right() is the last pixel inside, hence the + 1 to get the edge. In a footer 680
        // wide the gear must end at 664.
        EXPECT_EQ(gear->geometry().right() + 1, footer.width() - 16) << "the gear ends at the footer's inset";
        // The gap between hints and gear is 12: with the gear starting at 640, the hints must end
        // at 628.
        EXPECT_EQ(hints.geometry().right() + 1 + 12, gear->geometry().left()) << "the hints stand right beside it";
        EXPECT_EQ(hints.shownText(), hints.text()) << "the whole hint fits a 680-point panel";
    };
    const auto noModel = [this] { fixture.setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel.clear(); }); };

    render("footer-target", 680, atTheRight);
    noModel();
    ASSERT_FALSE(controller.pendingTarget());
    render("footer-no-model", 680, atTheRight);
    // The model is restored so that the next missing target comes from the unknown command alone.
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("echo"); });
    controller.setDraft(QStringLiteral("/zz"));
    ASSERT_FALSE(controller.pendingTarget());
    render("footer-unknown-command", 680, atTheRight);
    controller.setDraft(QString());
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.talk.enabled = true; });
    ask("echo", "Copy this line.");
    controller.copyLastAnswer();
    // The model is cleared last, because ask() sets it again and the copy needs an answer. The
    // confirmation then stands in a footer without a target.
    noModel();
    ASSERT_TRUE(controller.showsCopied());
    render("footer-copied-no-model", 680, [&](AskAIPanelView& view) {
        atTheRight(view);
        EXPECT_TRUE(view.voiceButtonView()->isVisibleTo(&view)) << "Talk AI is on: the voice button shows";
    });
}

TEST_F(AskAIPanelRender, TheVoiceButtonShowsWithTalkAIWhileNoAnswerStreams)
{
    // These views are not shown: isVisibleTo() tells whether the button would appear if the view
    // did.
    AskAIPanelView off(controller, {});
    EXPECT_FALSE(off.voiceButtonView()->isVisibleTo(&off));
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.talk.enabled = true; });
    AskAIPanelView on(controller, {});
    ASSERT_TRUE(on.voiceButtonView()->isVisibleTo(&on));
    EXPECT_EQ(on.voiceButtonView()->toolTip(), QStringLiteral("Talk Instead"));
    EXPECT_FALSE(on.stopButtonView()->isVisibleTo(&on));

    // The same view is kept while the model changes, so the following checks see it react to a
    // stream that starts and stops.
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("slow"); });
    controller.setDraft(QStringLiteral("a slow answer"));
    controller.submit();
    ASSERT_TRUE(waitUntil([&] { return controller.conversation().isStreaming(); }, 10s));
    EXPECT_FALSE(on.voiceButtonView()->isVisibleTo(&on)) << "never beside the stop button";
    EXPECT_TRUE(on.stopButtonView()->isVisibleTo(&on));
    controller.conversation().stop();
    // Checked straight after stop() with no event pass between, so the buttons must change places
    // at once.
    EXPECT_TRUE(on.voiceButtonView()->isVisibleTo(&on));

    // A press opens the voice card.
    on.voiceButtonView()->click();
    EXPECT_FALSE(controller.talk().phase().is(TalkAIController::PhaseCase::idle));
    // The click started a session; it is ended here so that it does not run on while the views and
    // the fixture are destroyed.
    controller.talk().endSession(false);
}

TEST_F(AskAIPanelRender, ThePromptFollowsTheDraftBothWays)
{
    AskAIPanelView view(controller, {});
    view.promptField()->setPlainText(QStringLiteral("typed"));
    // Neither direction is given an event pass, so field and controller must update each other
    // directly.
    EXPECT_EQ(controller.draft(), QStringLiteral("typed"));
    controller.setDraft(QStringLiteral("set by the controller"));
    EXPECT_EQ(view.promptField()->toPlainText(), QStringLiteral("set by the controller"));
}

}

// A long answer: only what the transcript shows has widgets, at its end and
// wherever it is scrolled to, and what it shows is never blank.
TEST_F(AskAIPanelRender, ALongAnswerShowsItsEndAndWhereverItIsScrolledTo)
{
    QString question;
    // One arg() call replaces every %1 in the text, so section 7 has its number in the heading,
    // link, table and code alike.
    for (int section = 1; section <= 300; ++section)
        question += QStringLiteral("### Section %1\n\nThis paragraph explains **part %1** with `inline code` and a "
                                   "[link](https://example.test/%1), in enough words to wrap over two lines.\n\n"
                                   "- first point of part %1\n- second point\n\n| key | value |\n|---|---|\n| a | %1 |\n\n"
                                   "> A quoted remark about part %1.\n\n```python\ndef part_%1():\n    return %1\n```\n\n")
                        .arg(section);
    ask("echo", question.toUtf8().constData());
    // part_300 appears in the last section, which shows that the answer arrived up to its end.
    ASSERT_TRUE(controller.conversation().turns().last().answer.contains(QStringLiteral("part_300")));
    const int width = 680;
    controller.updatePanelLayout(width, controller.maxPanelHeight());
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance look(scheme, false);
        const QString suffix = scheme == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        AskAIPanelView view(controller, {});
        view.setFixedWidth(width);
        view.show();
        // Blocks are built over several turns of the event loop, and showing new ones can call for
        // more. Each pass waits until building stops, then lets the layout events run.
        const auto settle = [&] {
            for (int pass = 0; pass < 6; ++pass) {
                const auto* turn = view.findChild<AskAITurnView*>();
                ASSERT_TRUE(waitUntil([&] { return turn && !turn->answerView()->isBuilding(); }, 10s));
                QCoreApplication::processEvents();
            }
        };
        settle();
        // The preferred height is read once content exists; the new height changes what is in
        // view, so the view has to settle again.
        view.setFixedHeight(view.preferredHeight());
        settle();
        const MarkdownView& answer = *view.findChild<AskAITurnView*>()->answerView();
        QScrollBar& bar = *view.transcriptArea()->verticalScrollBar();
        // Both positions are computed here, before any scrolling, from the maximum known at this
        // time.
        for (const auto& [place, value] : {std::pair{"end", bar.maximum()}, std::pair{"middle", bar.maximum() / 2}}) {
            bar.setValue(value);
            settle();
            renderScreen(view, view.size(), QStringLiteral("askai-panel-long-answer-%1-%2").arg(place, suffix));
            // Proves that the answer is built in part: with 2400 blocks, fewer than 600 may have
            // widgets.
            EXPECT_LT(answer.builtBlockCount(), answer.blockCount() / 4) << place;
            int shownBlocks = 0;
            for (const MarkdownBlockView* block : answer.findChildren<MarkdownBlockView*>()) {
                // The block's frame is taken in viewport coordinates, so scrolling is accounted
                // for and a block above or below the visible area does not count.
                const QRect frame(block->mapTo(view.transcriptArea()->viewport(), QPoint(0, 0)), block->size());
                shownBlocks += block->isVisible() && frame.intersects(view.transcriptArea()->viewport()->rect());
            }
            EXPECT_GE(shownBlocks, 3) << place;
        }
        // The maximum may shift as blocks are built, so a fiftieth of it is allowed: at 50000, the
        // bar must be within 1000 of 25000.
        EXPECT_NEAR(bar.value(), bar.maximum() / 2, bar.maximum() / 50) << "the middle stays where it was scrolled to";
    }
}
