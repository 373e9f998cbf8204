/*
 * Lays out the voice card and keeps it in step with its controller. The controller's signals and
 * preference changes all lead to refresh(), which builds a complete card state and gives it to
 * display(); that sets texts, colours and visibility in one pass. Button presses go the other way,
 * as calls on the controller, and mostly show once it signals a change. The orb and the Space hint
 * lie outside the column, are placed in resizeEvent() and animate on their own; settle() jumps
 * them to their final look.
 */
#include "AskAI/Views/TalkAIPanelView.h"

#include "AskAI/AskAIStore.h"
#include "AskAI/TalkAIController.h"
#include "AskAI/Views/FloatingPanel.h"
#include "AskAI/Views/TalkAIOrb.h"
#include "AskAI/Views/TalkAIRoundButton.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNTheme.h"
#include "Theme/VORNThemeBinder.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Case = TalkAIController::PhaseCase;
using Caption = TalkAICardState::Caption;

constexpr int cardWidth = 300;
constexpr int cardHeight = 344;
// Used both as the caption area's side margin and in showToolText() to work out the width of a
// line, so the two stay in agreement.
constexpr int captionSide = 20;
constexpr int captionHeight = 54;

ThemeColor orbColor(TalkAICardState::OrbTint tint)
{
    switch (tint) {
    case TalkAICardState::OrbTint::failed:
        return themeColor(&VORNTheme::redDot);
    case TalkAICardState::OrbTint::muted:
        return themeColor(&VORNTheme::textTertiary);
    case TalkAICardState::OrbTint::speaking:
        return themeColor(&VORNTheme::greenDot);
    case TalkAICardState::OrbTint::accent:
        // Leaves the switch for the return below, which also covers a value that matches no case.
        break;
    }
    return themeColor(&VORNTheme::accent);
}

// The key cap's frame: white at 18 % filled, stroked inside its edge.
class KeyCap final : public QWidget {
public:
    explicit KeyCap(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 4, 12, 4);
        auto* text = new ThemeText(localized("talkai.orb.space", "Space", "The key cap over the orb"),
                                   themeFont(12, QFont::DemiBold), fixedColor(Qt::white), this);
        text->setLines(ThemeText::Lines::single);
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 1.5 wide pen, so the stroke stays inside the widget; the corner radius
        // shrinks by the same 0.75.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const QPainterPath shape = continuousRoundedRect(box, 6 - 0.75);
        painter.fillPath(shape, QColor(255, 255, 255, int(0.18 * 255)));
        painter.setPen(QPen(QColor(255, 255, 255, int(0.9 * 255)), 1.5));
        painter.drawPath(shape);
    }
};

}

TalkAIPanelView::TalkAIPanelView(TalkAIController& owner, AskAIStore& prefs, QWidget* parent)
    : GlassBackground(GlassStrength::regular, cornerRadius, std::nullopt, parent)
    , controller(&owner)
    , store(prefs)
{
    setObjectName(QStringLiteral("talkai.card"));
    setFixedSize(cardWidth, cardHeight);
    auto* column = new QVBoxLayout(this);
    // The top margin of 26 is repeated in resizeEvent() to find the orb's centre; the two must
    // change together.
    column->setContentsMargins(0, 26, 0, 20);
    column->setSpacing(14);

    // The column keeps the orb's 140-point place; the orb is drawn over it, under everything else.
    auto* orbPlace = new QWidget(this);
    orbPlace->setFixedSize(TalkAIOrb::side, TalkAIOrb::side);
    column->addWidget(orbPlace, 0, Qt::AlignHCenter);
    orbView = new TalkAIOrb(this);
    orbView->lower();
    spaceHint = buildSpaceHint();

    status = new ThemeText({}, themeFont(15, QFont::DemiBold), themeColor(&VORNTheme::text), this);
    status->setLines(ThemeText::Lines::single);
    status->setAlignment(Qt::AlignHCenter);
    column->addWidget(status);

    column->addWidget(buildCaptionArea(), 1);
    column->addWidget(buildButtonRow());

    // The braces need one common type, so this list takes only signals of the same signature; a
    // signal with other parameters needs its own connect().
    for (auto signal : {&TalkAIController::phaseChanged, &TalkAIController::failureActionChanged,
                        &TalkAIController::mutedChanged, &TalkAIController::transcriptChanged,
                        &TalkAIController::levelChanged, &TalkAIController::canCopyRepliesChanged,
                        &TalkAIController::capabilitiesChanged, &TalkAIController::sharingScreenChanged,
                        &TalkAIController::toolActivityChanged, &TalkAIController::noticeChanged,
                        &TalkAIController::askingScreenshotChanged})
        connect(&owner, signal, this, &TalkAIPanelView::refresh);
    connect(&store, &AskAIStore::prefsChanged, this, &TalkAIPanelView::refresh);
    // Comes after all widgets are built, because display() touches them. settle() follows because
    // it reads the state stored here, and it makes the card start at rest instead of easing in.
    refresh();
    settle();
}

QWidget* TalkAIPanelView::buildSpaceHint()
{
    // Over the orb, not in the column: it sits on the orb's centre. The outer
    // widget fades in and out; the inner one casts the soft shadow.
    auto* fader = new QWidget(this);
    auto* outer = new QVBoxLayout(fader);
    outer->setContentsMargins(0, 0, 0, 0);
    // Two nested widgets are needed because a widget holds only one graphics effect: the shadow
    // goes on this one, the opacity on `fader`.
    auto* hint = new QWidget(fader);
    outer->addWidget(hint);
    auto* layout = new QVBoxLayout(hint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new KeyCap(hint), 0, Qt::AlignHCenter);
    auto* send = new ThemeText(localized("talkai.orb.to_send", "to send", "Under the key cap: Space sends the turn"),
                               themeFont(12, QFont::Medium), fixedColor(Qt::white), hint);
    send->setLines(ThemeText::Lines::single);
    send->setAlignment(Qt::AlignHCenter);
    layout->addWidget(send, 0, Qt::AlignHCenter);
    auto* shadow = new QGraphicsDropShadowEffect(hint);
    shadow->setColor(QColor(0, 0, 0, int(0.2 * 255)));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    hint->setGraphicsEffect(shadow);
    // Clicks on the hint pass through to what lies beneath it.
    fader->setAttribute(Qt::WA_TransparentForMouseEvents);
    hintOpacity = new QGraphicsOpacityEffect(fader);
    hintOpacity->setOpacity(0);
    fader->setGraphicsEffect(hintOpacity);
    hintFade = new QPropertyAnimation(hintOpacity, "opacity", fader);
    hintFade->setDuration(200);
    hintFade->setEasingCurve(QEasingCurve::OutQuad);
    // The opacity effect works only while the hint fades; at rest the hint is drawn as it is.
    hintOpacity->setEnabled(false);
    connect(hintFade, &QPropertyAnimation::finished, fader, [this] {
        hintOpacity->setEnabled(false);
        // Reached only when a fade has run to its end. The state is asked again, so the widget is
        // hidden after fading out and stays after fading in.
        if (!state.showsSpaceHint())
            spaceHint->hide();
    });
    fader->hide();
    return fader;
}

QWidget* TalkAIPanelView::buildCaptionArea()
{
    auto* area = new QWidget(this);
    // Reserves this height even when there is no caption to show, so the status line and the
    // buttons keep their places.
    area->setMinimumHeight(captionHeight);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(captionSide, 0, captionSide, 0);
    layout->setSpacing(2);

    // The failure or notice, over the caption area's whole width.
    message = new ThemeText({}, themeFont(12), themeColor(&VORNTheme::redDot), area);
    message->setLines(ThemeText::Lines::wrap, 3);
    message->setAlignment(Qt::AlignHCenter);
    layout->addWidget(message);

    toolText = new ThemeText({}, themeFont(12), themeColor(&VORNTheme::textSecondary), area);
    toolText->setLines(ThemeText::Lines::wrap, 2);
    toolText->setAlignment(Qt::AlignHCenter);
    layout->addWidget(toolText);

    // One widget for each caption line, filled in order by display(). A line that is too long
    // loses its beginning, so the latest words remain readable.
    for (int line = 0; line < 3; ++line) {
        auto* text = new ThemeText({}, themeFont(12), themeColor(&VORNTheme::textSecondary), area);
        text->setLines(ThemeText::Lines::single);
        text->setElideMode(Qt::ElideLeft);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
        captions.append(text);
    }

    // A voice tool wants the screen after the turn read the web: the card asks first.
    question = new QWidget(area);
    auto* questionLayout = new QVBoxLayout(question);
    questionLayout->setContentsMargins(0, 0, 0, 0);
    questionLayout->setSpacing(6);
    auto* ask = new ThemeText(localized("talkai.screenshot.question", "The reply has read the web. Let it see your screen?",
                                        "Asked on the voice card before a screenshot in a turn that used web results"),
                              themeFont(12), themeColor(&VORNTheme::text), question);
    ask->setLines(ThemeText::Lines::single);
    ask->setElideMode(Qt::ElideMiddle);
    ask->setAlignment(Qt::AlignHCenter);
    questionLayout->addWidget(ask);
    auto* answers = new QHBoxLayout;
    answers->setSpacing(8);
    answers->addStretch(1);
    const VORNButtonStyle small{VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small};
    auto* deny = new VORNButton(localized("askai.screenshot.deny", "Don't Allow", "Declines the screenshot"), small,
                                [this] { if (controller) controller->answerScreenshot(false); }, question);
    auto* allow = new VORNButton(localized("askai.screenshot.allow", "Allow", "Allows the screenshot"),
                                 {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small},
                                 [this] { if (controller) controller->answerScreenshot(true); }, question);
    for (VORNButton* button : {deny, allow}) {
        // Without a focus policy the buttons take no keyboard focus by click or Tab, which leaves
        // Space free to send the turn.
        button->setFocusPolicy(Qt::NoFocus);
        answers->addWidget(button);
    }
    answers->addStretch(1);
    questionLayout->addLayout(answers);
    layout->addWidget(question);
    // The content keeps to the top of the area; wrapped texts still get their height for the width.
    layout->addStretch(1);
    return area;
}

QWidget* TalkAIPanelView::buildButtonRow()
{
    auto* row = new QWidget(this);
    buttonLayout = new QHBoxLayout(row);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    // Together with the stretch at the end this centres the buttons that are visible; hidden ones
    // take no room.
    buttonLayout->addStretch(1);

    // A failure's way out takes the mute button's place.
    openSettings = new VORNButton(localized("talkai.button.open_settings", "Open Settings",
                                            "Voice card: opens the settings a failure points to"),
                                  {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                  [this] { if (controller) controller->performFailureAction(); }, row);
    openSettings->setFocusPolicy(Qt::NoFocus);
    openSettings->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // mute gets its symbol, tint and help in display(), as all three change with the state. The
    // same goes for the symbol of copy and the tint and help of share.
    mute = new TalkAIRoundButton([this] { if (controller) controller->toggleMute(); }, row);
    share = new TalkAIRoundButton([this] { if (controller) controller->toggleScreenShare(); }, row);
    share->setSymbol(QStringLiteral("camera.viewfinder"));
    typeInstead = new TalkAIRoundButton([this] { if (controller) controller->switchToText(); }, row);
    typeInstead->setSymbol(QStringLiteral("keyboard"));
    typeInstead->setHelp(localized("talkai.button.type_instead", "Type Instead", "Voice card: ends and opens Ask AI"));
    copy = new TalkAIRoundButton([this] { copyPressed(); }, row);
    copy->setHelp(localized("talkai.button.copy", "Copy Replies", "Voice card: copies the spoken replies"));
    end = new TalkAIRoundButton([this] { if (controller) controller->endSession(false); }, row);
    end->setSymbol(QStringLiteral("xmark"));
    end->setTint(themeColor(&VORNTheme::redDot));
    end->setHelp(localized("talkai.button.end", "End", "Voice card: ends the conversation"));
    // The casts give the braced list a single type. Its order is the order on the card, so
    // openSettings and mute sit side by side in the slot they share.
    for (QWidget* button : {static_cast<QWidget*>(openSettings), static_cast<QWidget*>(mute),
                            static_cast<QWidget*>(share), static_cast<QWidget*>(typeInstead),
                            static_cast<QWidget*>(copy), static_cast<QWidget*>(end)})
        buttonLayout->addWidget(button, 0, Qt::AlignVCenter);
    buttonLayout->addStretch(1);
    return row;
}

void TalkAIPanelView::refresh()
{
    // Without a controller the card keeps the last state it displayed.
    if (controller)
        display(TalkAICardState::of(*controller, store.prefs()));
}

void TalkAIPanelView::display(const TalkAICardState& next)
{
    // Stored first, because showToolText() and the end of a hint fade read the member and not the
    // argument.
    state = next;
    orbView->setLevel(state.level);
    orbView->setTint(orbColor(state.orbTint()));
    orbView->setPulsing(state.pulses());
    showSpaceHint(state.showsSpaceHint());
    status->setText(state.status());

    const Caption caption = state.caption();
    // Read once and used for both buttons, so exactly one of mute and openSettings is shown.
    const bool settingsInstead = state.showsOpenSettings();
    message->setVisible(caption == Caption::failure || caption == Caption::notice);
    // One text widget serves both kinds, red for a failure and amber for a notice.
    message->setColor(themeColor(caption == Caption::failure ? &VORNTheme::redDot : &VORNTheme::amberDot));
    // Set whatever the caption kind is; when another widget carries the caption, this one is
    // hidden.
    message->setText(state.captionText());
    question->setVisible(caption == Caption::screenshotQuestion);
    toolText->setVisible(caption == Caption::toolActivity);
    showToolText();
    const QList<QString> lines = state.captionLines();
    // Walks the widgets and not the lines: with two lines the third widget is hidden and emptied,
    // and lines beyond the third are not shown.
    for (qsizetype index = 0; index < captions.size(); ++index) {
        captions[index]->setVisible(index < lines.size());
        captions[index]->setText(index < lines.size() ? lines[index] : QString());
    }

    mute->setVisible(!settingsInstead);
    mute->setEnabled(state.muteEnabled());
    mute->setSymbol(state.isMuted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill"));
    mute->setTint(themeColor(state.isMuted ? &VORNTheme::redDot : &VORNTheme::text));
    mute->setHelp(state.isMuted ? localized("talkai.button.unmute", "Unmute", "Voice card: turns the microphone on")
                                : localized("talkai.button.mute", "Mute", "Voice card: turns the microphone off"));
    openSettings->setVisible(settingsInstead);
    share->setVisible(state.showsShare());
    share->setEnabled(state.shareEnabled());
    share->setTint(themeColor(state.isSharingScreen ? &VORNTheme::accent : &VORNTheme::text));
    share->setHelp(state.isSharingScreen
                       ? localized("talkai.button.stop_sharing", "Stop Sharing Screen", "Voice card: stops sharing")
                       : localized("talkai.button.share_screen", "Share Screen", "Voice card: shares the screen"));
    typeInstead->setVisible(state.showsTypeInstead());
    copy->setEnabled(state.copyEnabled());
    // The flag lives in the view and not in the state, so a refresh shortly after a press keeps
    // the check mark until its timer ends.
    copy->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    buttonLayout->setSpacing(state.buttonSpacing());
}

void TalkAIPanelView::showToolText()
{
    if (state.caption() != Caption::toolActivity) {
        toolText->setText({});
        return;
    }
    // Two lines at most, the middle giving way: the tool's name and the end of its detail stay.
    const QFontMetrics metrics(toolText->font());
    // Two lines of 300 - 2 × 20 = 260 make 520, less four average characters as slack for a first
    // line that wraps before it is full. With 7 wide characters that leaves 492.
    const int room = 2 * (cardWidth - 2 * captionSide) - metrics.averageCharWidth() * 4;
    toolText->setText(ElidedText::elided(state.captionText(), metrics, Qt::ElideMiddle, room));
}

void TalkAIPanelView::copyPressed()
{
    if (!controller)
        return;
    controller->copyReplies();
    // The flag is for later refreshes; the symbol is also set directly, so the mark shows without
    // waiting for one.
    copied = true;
    copy->setSymbol(QStringLiteral("checkmark"));
    // Each press has its own wait; the first to end clears the mark.
    QTimer::singleShot(copiedMilliseconds, this, [this] {
        copied = false;
        copy->setSymbol(QStringLiteral("doc.on.doc"));
    });
}

void TalkAIPanelView::showSpaceHint(bool shown)
{
    const double target = shown ? 1.0 : 0.0;
    // display() calls this on each refresh, so a fade already heading for the target, or finished
    // there, must not start again. The end value is invalid until the first fade, which lets the
    // first call through.
    if (hintFade->endValue() == target && (hintFade->state() == QAbstractAnimation::Running ||
                                           hintOpacity->opacity() == target))
        return;
    // Only fading in changes the visibility here; when fading out, the widget must stay visible
    // until the animation has finished.
    if (shown)
        spaceHint->show();
    hintFade->stop();
    hintOpacity->setEnabled(true);
    // Starts at the opacity reached so far: a hint turned off at 0.4 fades from 0.4 to 0 without a
    // jump.
    hintFade->setStartValue(hintOpacity->opacity());
    hintFade->setEndValue(target);
    hintFade->start();
}

void TalkAIPanelView::setOpaque(bool opaque)
{
    GlassBackground::setOpaque(opaque);
    // openSettings is missing here because it is a VORNButton and not a TalkAIRoundButton.
    for (TalkAIRoundButton* button : {mute, share, typeInstead, copy, end})
        button->setOpaque(opaque);
}

void TalkAIPanelView::settle()
{
    orbView->settle();
    // A fade stopped early does not emit finished(), so the lines below do that handler's work:
    // they switch the effect off and set the visibility.
    hintFade->stop();
    hintOpacity->setOpacity(state.showsSpaceHint() ? 1.0 : 0.0);
    hintOpacity->setEnabled(false);
    spaceHint->setVisible(state.showsSpaceHint());
}

// Reads the widgets and not the state, so a tool's text comes back as shortened for the card.
QList<QString> TalkAIPanelView::captionTexts() const
{
    QList<QString> texts;
    switch (state.caption()) {
    case Caption::failure:
    case Caption::notice:
    case Caption::toolActivity:
        texts.append((state.caption() == Caption::toolActivity ? toolText : message)->text());
        break;
    case Caption::screenshotQuestion:
        // Finds the question's label because it is the first ThemeText created under `question`;
        // another one added before it would be returned instead.
        texts.append(question->findChild<ThemeText*>()->text());
        break;
    case Caption::captions:
        for (const ThemeText* line : captions)
            if (line->isVisibleTo(this))
                texts.append(line->text());
        break;
    }
    return texts;
}

void TalkAIPanelView::resizeEvent(QResizeEvent* event)
{
    GlassBackground::resizeEvent(event);
    spaceHint->adjustSize();
    // The orb's place is fixed by the column's top margin: the orb and the hint sit on its centre.
    const QPoint centre(width() / 2, 26 + TalkAIOrb::side / 2);
    QRect orbFrame(QPoint(0, 0), orbView->size());
    orbFrame.moveCenter(centre);
    orbView->setGeometry(orbFrame);
    // Keeps the orb beneath the column's widgets, since its canvas is larger than its 140 place
    // and overlaps them; the hint is raised above them all.
    orbView->lower();
    QRect hint(QPoint(0, 0), spaceHint->sizeHint());
    hint.moveCenter(centre);
    spaceHint->setGeometry(hint);
    spaceHint->raise();
}

void TalkAIPanelView::paintEvent(QPaintEvent* event)
{
    // The glass is painted first, as it would otherwise cover the edge.
    GlassBackground::paintEvent(event);
    QPainter painter(this);
    FloatingPanel::paintEdge(painter, QRectF(rect()), shownRadius());
}
