/*
 * Draws the voice card's content from hand-made states and from a running controller, then checks
 * texts, colours and positions. Each test builds its views on the fixture's controller and store.
 * A state goes in through display(), and settle() follows before pixels or colours are read. The
 * tests with a live conversation build the view before they open it, so what they read there has
 * reached the view from the controller.
 */
#include "TalkAIFixture.h"

#include "AskAI/TalkAICardState.h"
#include "AskAI/Views/TalkAIOrb.h"
#include "AskAI/Views/TalkAIPanelView.h"
#include "AskAI/Views/TalkAIRoundButton.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include "AppView/ScreenRender.h"
#include "Theme/Appearance.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Case = TalkAIController::PhaseCase;
using Phase = TalkAIController::Phase;

// The voice card's content in each phase, drawn from card states, in both
// appearances at 1x and 2x; and the same view following a live controller.
class TalkAIPanelRender : public testing::Test {
protected:
    TalkAIFixture fixture;

    // Starts from the full card: image input and Ask AI text are both on, and a test that wants
    // fewer buttons switches them off afterwards. The remaining fields keep the defaults of
    // TalkAICardState.
    static TalkAICardState state(Phase phase)
    {
        TalkAICardState card;
        card.phase = std::move(phase);
        card.acceptsImages = true;
        card.textEnabled = true;
        return card;
    }

    // Builds a new view for each scheme, so nothing a view kept from the light picture reaches the
    // dark one. The card state is only read and serves both.
    void render(const char* name, const TalkAICardState& card)
    {
        for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            // Declared before the view, so the scheme is in place while the view is built and
            // drawn, and outlives it: locals are destroyed in reverse order.
            Appearance look(scheme, false);
            TalkAIPanelView view(*fixture.controller, fixture.store);
            // Shown, as in the card's window: wrapped texts take their height once laid out.
            view.show();
            view.display(card);
            view.settle();
            const QString file = QStringLiteral("talkai-card-%1-%2")
                                     .arg(QString::fromUtf8(name), scheme == Appearance::Scheme::dark
                                                                      ? QStringLiteral("dark")
                                                                      : QStringLiteral("light"));
            renderScreen(view, view.size(), file);
        }
    }
};

const char* reply =
    "Tomorrow looks dry in the morning with clouds building after noon. Take a light jacket for the evening, "
    "when it drops to about twelve degrees.";

// No expectation stands in this body; its product is the pictures, two for each render() call.
// States are reused and changed step by step, so a field set for one picture still holds in the
// next unless it is overwritten.
TEST_F(TalkAIPanelRender, EachPhase)
{
    render("connecting", state({Case::connecting, {}}));

    TalkAICardState listening = state({Case::listening, {}});
    render("listening", listening);
    listening.isMuted = true;
    render("muted", listening);

    TalkAICardState speakingUser = state({Case::userSpeaking, {}});
    speakingUser.level = 0.6;
    speakingUser.isSharingScreen = true;
    render("user-speaking", speakingUser);

    TalkAICardState thinking = state({Case::thinking, {}});
    thinking.toolActivity = AskAIToolActivity{AskAIToolActivity::Kind::search,
                                              QStringLiteral("weather tomorrow in the city centre, hourly"), true, false};
    render("thinking-tool", thinking);

    TalkAICardState speaking = state({Case::speaking, {}});
    speaking.transcript = QString::fromUtf8(reply);
    speaking.canCopyReplies = true;
    speaking.level = 0.3;
    render("speaking", speaking);

    TalkAICardState notice = state({Case::listening, {}});
    notice.notice = QStringLiteral("Screen sharing needs permission to record the screen.");
    render("notice", notice);
    notice.notice = QStringLiteral("No microphone is working. Connect one and the conversation goes on.");
    render("notice-no-microphone", notice);

    TalkAICardState asking = state({Case::thinking, {}});
    asking.isAskingScreenshot = true;
    render("screenshot-question", asking);

    TalkAICardState failed = state(Phase::failed(QStringLiteral("Choose a voice model in Ask AI settings.")));
    failed.failureAction = TalkAIController::FailureAction::appSettings;
    render("failed-settings", failed);
    // The action has to be reset here, or the settings button of the picture before would appear
    // in this one too.
    failed.failureAction = TalkAIController::FailureAction::none;
    failed.phase = Phase::failed(QStringLiteral("The voice model closed the connection: the server restarted."));
    render("failed", failed);
    // A long failure wraps to three lines and gives way at the end; the button row stays whole.
    failed.phase = Phase::failed(QStringLiteral(
        "The voice model could not be loaded: the server ran out of memory while reading it. Free some memory, "
        "choose a smaller voice model in Ask AI settings, or restart the server and try again."));
    render("failed-long", failed);
    // The long message stays in the phase and only the action returns, so the pair shows the same
    // text without and with the settings button.
    failed.failureAction = TalkAIController::FailureAction::appSettings;
    render("failed-settings-long", failed);

    // A model without image input and Ask AI text switched off: three buttons, 16 apart.
    TalkAICardState plain = state({Case::speaking, {}});
    plain.acceptsImages = false;
    plain.textEnabled = false;
    plain.transcript = QStringLiteral("Sure.");
    render("speaking-plain", plain);
}

// Desktop palettes in which buttons have the window's own colour.
QPalette buttonsLikeTheWindow(QColor window, QColor text)
{
    // The one-colour QPalette constructor takes a button colour and derives the rest, with the
    // window role equal to it. That is the hard case for the discs: one painted in the plain
    // button colour would vanish in a card of the window's colour. The text roles are then set for
    // all colour groups.
    QPalette palette(window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    return palette;
}

// Sum of the red, green and blue differences, from 0 to 765; alpha plays no part. The greys 239
// and 227 are 12 apart in each channel, so 36 in all.
int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Each round button's disc stands out from the card around it, opaque (no
// compositor) or blended over the desktop (a compositor), as drawn.
TEST_F(TalkAIPanelRender, TheRoundButtonsDiscsStandOutFromTheCard)
{
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {
        {"light", buttonsLikeTheWindow(QColor(239, 239, 239), Qt::black)},
        {"dark", buttonsLikeTheWindow(QColor(53, 53, 53), Qt::white)},
    };
    // The palette belongs to the whole application, so it is kept here and put back at the end.
    // The loops use EXPECT and not ASSERT: a failed ASSERT would return early and leave later
    // tests with a changed palette.
    const QPalette saved = QApplication::palette();
    for (const auto& look : palettes) {
        QApplication::setPalette(look.palette);
        for (const bool opaque : {true, false}) {
            SCOPED_TRACE(std::string(look.name) + (opaque ? " opaque" : " blended"));
            TalkAIPanelView view(*fixture.controller, fixture.store);
            view.setOpaque(opaque);
            view.show();
            view.display(state({Case::listening, {}}));
            view.settle();
            renderScreen(view, view.size(),
                         QStringLiteral("talkai-card-discs-%1-%2")
                             .arg(QLatin1String(look.name), opaque ? QStringLiteral("opaque") : QStringLiteral("blended")));
            // The card as the screen shows it: over the desktop in the window's colour.
            QImage shown(view.size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, so it needs a ground before the grabbed view is
            // blended onto it.
            shown.fill(look.palette.color(QPalette::Window));
            // The painter is a temporary that ends with this statement, so the image is no longer
            // being painted when its pixels are read below.
            QPainter(&shown).drawPixmap(0, 0, view.grab());
            const QList<TalkAIRoundButton*> buttons = view.findChildren<TalkAIRoundButton*>();
            int seen = 0;
            for (const TalkAIRoundButton* button : buttons) {
                // A disabled button is drawn faint on purpose.
                if (!button->isVisible() || !button->isEnabled())
                    continue;
                ++seen;
                const QRect at(button->mapTo(&view, QPoint(0, 0)), button->size());
                // Both samples lie on the button's middle row: six pixels in from its left edge
                // for the disc, three pixels out for the card. A button at x 40 is read at 46 and
                // 37.
                const QColor disc = shown.pixelColor(at.left() + 6, at.center().y());
                const QColor card = shown.pixelColor(at.left() - 3, at.center().y());
                EXPECT_GE(distance(disc, card), 36)
                    << button->toolTip().toStdString() << ": disc " << disc.name().toStdString() << " on card "
                    << card.name().toStdString();
            }
            // Without this count the test would also pass with no visible, enabled button, as the
            // loop would then compare nothing.
            EXPECT_GE(seen, 3);
        }
    }
    QApplication::setPalette(saved);
}

TEST_F(TalkAIPanelRender, TheCardFollowsALiveConversation)
{
    // The view is not shown in this test. isVisibleTo(&view) tells whether a child would be
    // visible if the view were, where isVisible() would be false throughout.
    TalkAIPanelView view(*fixture.controller, fixture.store);
    ASSERT_TRUE(fixture.openListening());
    EXPECT_EQ(view.statusLine()->text(), QStringLiteral("Listening"));
    EXPECT_FALSE(view.orb()->isPulsing());
    EXPECT_TRUE(view.copyButton()->isEnabled() == false) << "nothing to copy yet";

    fixture.frames(20, TalkAIFixture::kQuiet);
    fixture.frames(5, TalkAIFixture::kLoud);
    ASSERT_TRUE(waitUntil([&] { return fixture.is(Case::userSpeaking); }));
    EXPECT_EQ(view.shown().orbTint(), TalkAICardState::OrbTint::speaking);
    EXPECT_TRUE(view.spaceHintView()->isVisibleTo(&view)) << "the Space hint fades in while the user speaks";
    view.settle();
    EXPECT_EQ(view.orb()->currentColor(), vornTheme().greenDot);
    EXPECT_TRUE(view.findChildren<ThemeText*>().size() > 0);

    // click() runs the button's handler before it returns, so the controller and the button are
    // checked without a wait.
    view.muteButton()->click();
    EXPECT_TRUE(fixture.controller->isMuted());
    EXPECT_EQ(view.muteButton()->symbol(), QStringLiteral("mic.slash.fill"));
    EXPECT_EQ(view.muteButton()->toolTip(), QStringLiteral("Unmute"));

    view.endButton()->click();
    EXPECT_TRUE(fixture.is(Case::idle));
    // The phase is idle at once, but the hint takes time to fade, so the hint alone is waited for.
    ASSERT_TRUE(waitUntil([&] { return !view.spaceHintView()->isVisibleTo(&view); }, std::chrono::milliseconds(2000)))
        << "and fades out after";
    EXPECT_EQ(view.statusLine()->text(), QStringLiteral("Connecting\u2026"));
}

TEST_F(TalkAIPanelRender, AFailureOffersItsSettingsAndTheCopyMarkLastsItsMoment)
{
    // Both changes come before open(): the empty model makes the conversation fail, and switching
    // Ask AI off takes away the button for typing instead.
    fixture.store.update([](AskAIPrefs& prefs) {
        prefs.talk.model.clear();
        prefs.enabled = false;
    });
    TalkAIPanelView view(*fixture.controller, fixture.store);
    fixture.controller->open();
    ASSERT_TRUE(fixture.controller->phase().is(Case::failed));
    EXPECT_EQ(view.statusLine()->text(), QStringLiteral("Can't Talk Right Now"));
    EXPECT_TRUE(view.openSettingsButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.muteButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.typeInsteadButton()->isVisibleTo(&view)) << "Ask AI text is off";
    EXPECT_EQ(view.captionTexts(), QList<QString>{fixture.controller->phase().message});
    view.openSettingsButton()->click();
    EXPECT_EQ(fixture.settingsOpened, 1);

    // The copy mark: enabled by a transcript, checked for 1.2 s after a press.
    TalkAICardState speaking;
    // This state goes to the view alone; the controller stays in its failed phase.
    speaking.phase = {Case::speaking, {}};
    speaking.transcript = QStringLiteral("Hello.");
    view.display(speaking);
    ASSERT_TRUE(view.copyButton()->isEnabled());
    view.copyButton()->click();
    EXPECT_EQ(view.copyButton()->symbol(), QStringLiteral("checkmark"));
    EXPECT_TRUE(view.showsCopied());
    ASSERT_TRUE(waitUntil([&] { return !view.showsCopied(); }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(view.copyButton()->symbol(), QStringLiteral("doc.on.doc"));
}

TEST_F(TalkAIPanelRender, OpenSettingsSitsInTheButtonRowAndTheFailureHasTheWholeWidth)
{
    const QString messages[] = {
        QStringLiteral("Choose a voice model in Ask AI settings."),
        // Three lines across the card; beside a button it would be cut.
        QStringLiteral("The voice model could not be loaded: the server ran out of memory while reading it. Choose "
                       "a smaller voice model."),
    };
    for (const QString& text : messages) {
        SCOPED_TRACE(text.toStdString());
        TalkAIPanelView view(*fixture.controller, fixture.store);
        view.show();
        TalkAICardState failed = state(Phase::failed(text));
        failed.failureAction = TalkAIController::FailureAction::appSettings;
        view.display(failed);
        // Lets posted layout work run first; frames read straight after display() could still be
        // those of an earlier layout.
        QCoreApplication::processEvents();

        // The label is found by its exact text. A pointer left null means that no label carries
        // the message, and the assertion below stops the test before it is dereferenced.
        ThemeText* message = nullptr;
        for (ThemeText* candidate : view.findChildren<ThemeText*>())
            if (candidate->text() == text)
                message = candidate;
        ASSERT_TRUE(message);
        const QRect textFrame(message->mapTo(&view, QPoint()), message->size());
        EXPECT_EQ(textFrame.left(), 20);
        // QRect::right() is left + width - 1, hence the - 1 here. In a view 300 wide, a text from
        // 20 to 279 leaves 299 - 279 = 20.
        EXPECT_EQ(view.width() - 1 - textFrame.right(), 20) << "the caption area's margins";
        // Nothing is cut: the whole text wraps into the lines it was given.
        ThemeText whole(text, message->font(), themeColor(&VORNTheme::redDot));
        // A separate label with the same text and font reports the height that all its lines need
        // at this width; a larger value than the real label's height would mean a cut text.
        EXPECT_LE(whole.heightForWidth(textFrame.width()), textFrame.height());

        // The button is the first of the row, level with the round ones, and all fit the card.
        VORNButton* button = view.openSettingsButton();
        ASSERT_TRUE(button->isVisibleTo(&view));
        const QRect buttonFrame(button->mapTo(&view, QPoint()), button->size());
        const QRect share(view.shareButton()->mapTo(&view, QPoint()), view.shareButton()->size());
        const QRect end(view.endButton()->mapTo(&view, QPoint()), view.endButton()->size());
        EXPECT_EQ(buttonFrame.width(), button->sizeHint().width());
        EXPECT_LT(buttonFrame.right(), share.left());
        EXPECT_EQ(buttonFrame.center().y(), end.center().y());
        EXPECT_GT(buttonFrame.top(), textFrame.bottom());
        EXPECT_GE(buttonFrame.left(), 6) << "room at the card's edge";
        EXPECT_GE(view.width() - 1 - end.right(), 6) << "room at the card's edge";
        EXPECT_FALSE(view.muteButton()->isVisibleTo(&view)) << "the failure's action takes the mute button's place";
    }
    TalkAICardState failed = state(Phase::failed(messages[1]));
    failed.failureAction = TalkAIController::FailureAction::appSettings;
    render("failed-long", failed);
}

}
