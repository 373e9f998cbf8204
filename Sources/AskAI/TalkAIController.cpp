/*
 * Runs a voice conversation as a set of phases over a socket client, an audio engine and a panel.
 * Opening resets the previous texts, checks the requirements and creates the client, whose events
 * then drive the conversation; a timer refreshes the level and ends conversations that went quiet.
 * Both fail and endSession go through teardown, which resets the session's state in one place. The
 * coroutines keep a guarded pointer across each wait and check their conditions again afterwards,
 * because the card may have been closed or the controller destroyed meanwhile.
 */
#include "AskAI/TalkAIController.h"

#include "AppView/AppServices.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/AskAIToolRunner.h"
#include "AskAI/FrontApplication.h"
#include "AskAI/RealtimeVoiceClient.h"
#include "AskAI/ScreenCapture.h"
#include "AskAI/TalkAIRealtimeMessages.h"
#include "AskAI/TalkAITexts.h"
#include "AskAI/VoiceAudioBackend.h"
#include "AskAI/VoiceAudioEngine.h"
#include "AskAI/VoiceModule.h"
#include "AskAI/VoiceStack.h"
#include "Config/Keychain.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QCoroTimer>

#include <algorithm>

// The coordinator: launch, the conversation's start and end, the card's
// controls and the observable state. Turn-taking, replies and tool rounds
// follow in TalkAIControllerTurns.cpp, TalkAIControllerReplies.cpp and
// TalkAIControllerTools.cpp.

namespace {

using Case = TalkAIController::PhaseCase;

// Maps -60 dB and below to 0 and -10 dB and above to 1, linearly between them: -35 dB gives 25 /
// 50 = 0.5.
double meterLevel(double dB) { return std::clamp((dB + 60) / 50, 0.0, 1.0); }

}

TalkAIController::TalkAIController(AskAIStore& store, Seams seams, QObject* parent)
    : TalkAIController(store, std::move(seams), Timing {}, parent)
{
}

TalkAIController::TalkAIController(AskAIStore& store, Seams seams, Timing timing, QObject* parent)
    : TalkAIControlling(parent)
    , m_store(store)
    , m_seams(std::move(seams))
    , m_timing(timing)
    , m_turnAudio([this](const QJsonObject& message) { send(message); })
{
    // Each seam the caller left empty gets the real implementation, so a test can replace just the
    // ones it needs. makePanel gets no default here, which is why beginConversation tests it
    // before use.
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_seams.makeAudio)
        // Asked for only once the conversation found the voice stack loaded.
        m_seams.makeAudio = [] { return std::make_unique<VoiceAudioEngine>(VoiceModule::stack()->makeAudioBackend()); };
    if (!m_seams.hotKey)
        m_seams.hotKey = AskAIHotKeyBinding::global();
    if (!m_seams.frontApplication)
        m_seams.frontApplication = &FrontApplication::name;
    if (!m_seams.readRemoteKey)
        m_seams.readRemoteKey = [] { return Keychain::read(Keychain::askAIRemoteKey()); };
    if (!m_seams.voiceUnavailable)
        m_seams.voiceUnavailable = &VoiceModule::error;
    if (!m_seams.hasMicrophone)
        m_seams.hasMicrophone = [] { return VoiceModule::stack()->hasDefaultInput(); };
    if (!m_seams.microphoneState)
        m_seams.microphoneState = &MicrophoneAccess::state;
    if (!m_seams.requestMicrophone)
        m_seams.requestMicrophone = &MicrophoneAccess::request;
    if (!m_seams.openMicrophoneSettings)
        m_seams.openMicrophoneSettings = &MicrophoneAccess::openSystemSettings;
    if (!m_seams.screenCaptureAllowed)
        m_seams.screenCaptureAllowed = &ScreenCapture::sessionAllowsCapture;
    if (!m_seams.captureScreen)
        m_seams.captureScreen = &ScreenCapture::capture;
    if (!m_seams.makeToolRunner)
        m_seams.makeToolRunner = [](const AskAIEndpoint& endpoint) {
            return std::make_unique<AskAIToolRunner>(endpoint, kScreenshotPixels);
        };
    if (!m_seams.copyText)
        m_seams.copyText = [](const QString& text) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
        };
    m_lastSpeech = now();
    m_lastResponseEvent = m_lastSpeech;
    m_meterTimer.setInterval(m_timing.meterPeriod);
    m_meterTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_meterTimer, &QTimer::timeout, this, &TalkAIController::tick);
}

TalkAIController::~TalkAIController()
{
    // Destroys the client before the audio engine whatever the order of the members. Both go at
    // once rather than through deleteLater, and no phase change is signalled.
    m_client.reset();
    m_audio.reset();
}

// ---- Launch, the shortcut and preferences

void TalkAIController::start(AppServices& services, std::function<void()> openSettings)
{
    // Has to be set before applyHotKey, which registers nothing without the services; endpoint()
    // also yields nothing until then.
    m_services = &services;
    m_openSettingsAction = std::move(openSettings);
    applyHotKey();
}

void TalkAIController::setHotKeySuspended(bool suspended)
{
    m_hotKeySuspended = suspended;
    applyHotKey();
}

void TalkAIController::applyHotKey()
{
    const TalkPrefs& prefs = m_store.prefs().talk;
    if (m_services && prefs.enabled && !m_hotKeySuspended) {
        // The binding is by default a global one that may outlive this controller, so its callback
        // holds a guarded pointer instead of `this`.
        QPointer<TalkAIController> self = this;
        const int status = m_seams.hotKey->registerCombo(prefs.hotKey, [self] {
            if (self)
                self->shortcutPressed();
        });
        // Status 0 means registered and clears an earlier error; any other value becomes the text
        // shown for this shortcut.
        setHotKeyError(status == 0 ? std::nullopt : std::optional(TalkAITexts::hotKeyError(status, prefs.hotKey)));
        return;
    }
    m_seams.hotKey->unregister();
    // While the shortcut is merely suspended the last error stays, since suspending says nothing
    // about whether the combination can be registered.
    if (!prefs.enabled)
        setHotKeyError(std::nullopt);
}

void TalkAIController::shortcutPressed()
{
    // Works as a toggle. A failed conversation is not idle, so the first press closes its card and
    // a second one starts anew.
    if (!m_phase.is(Case::idle))
        endSession(false);
    else
        open();
}

void TalkAIController::prefsChanged(const TalkPrefs& old, const TalkPrefs& now)
{
    if (old.enabled != now.enabled || old.hotKey != now.hotKey)
        applyHotKey();
    if (!now.enabled)
        endSession(false);
    // A running conversation takes the new speed at once. If talk was just switched off,
    // endSession has already released the engine and this is skipped.
    if (m_audio)
        m_audio->setSpeechSpeed(now.speechSpeed);
}

void TalkAIController::shutdown()
{
    // The conversation ends first, while the rest of the application is still there; then the
    // shortcut is given up for good.
    endSession(false);
    m_seams.hotKey->invalidate();
}

// ---- The conversation

bool TalkAIController::isLive() const
{
    return !m_phase.is(Case::idle) && !m_phase.is(Case::failed);
}

void TalkAIController::open()
{
    if (!m_store.prefs().talk.enabled || !m_phase.is(Case::idle))
        return;
    // Read before the panel appears, as showing a window could change which application is in
    // front.
    m_sourceApp = m_seams.frontApplication();
    if (willOpen)
        willOpen();
    beginConversation();
}

void TalkAIController::beginConversation()
{
    // The panel is made on the first conversation and reused by later ones; endSession only hides
    // it.
    if (!m_panel && m_seams.makePanel)
        m_panel = m_seams.makePanel(*this);
    setTranscript({});
    m_reply.clear();
    m_replies.clear();
    setCanCopyReplies(false);
    m_connectAttempts = 0;
    setLevel(0);
    // Shown before the checks below, so that a failed check has a card on which to report itself.
    if (m_panel)
        m_panel->show();

    const TalkPrefs prefs = m_store.prefs().talk;
    if (prefs.model.isEmpty()) {
        fail(localized("talkai.error.no_model", "Choose a voice model in Ask AI settings.",
                       "The voice conversation cannot start without a chosen voice model"),
             FailureAction::appSettings);
        return;
    }
    // Has to come before the microphone check: the default hasMicrophone calls through
    // VoiceModule::stack(), which needs the voice stack to be loaded.
    if (const QString unavailable = m_seams.voiceUnavailable(); !unavailable.isEmpty()) {
        fail(unavailable, FailureAction::none);
        return;
    }
    if (!m_seams.hasMicrophone()) {
        fail(localized("talkai.error.no_microphone",
                       "No microphone found. Connect a microphone or headset and try again.",
                       "The voice conversation cannot start without an audio input"),
             FailureAction::none);
        return;
    }
    switch (m_seams.microphoneState()) {
    case MicrophoneAccess::State::authorized:
        connect(prefs);
        break;
    case MicrophoneAccess::State::notDetermined:
        // Set before the question is asked, because askMicrophone goes on only if it still finds
        // this phase once the answer arrives.
        setPhase({Case::connecting, {}});
        askMicrophone(prefs);
        break;
    case MicrophoneAccess::State::denied:
        fail(TalkAITexts::noMicrophone(), FailureAction::microphoneSettings);
        break;
    }
}

QCoro::Task<> TalkAIController::askMicrophone(TalkPrefs prefs)
{
    QPointer<TalkAIController> self = this;
    auto asking = m_seams.requestMicrophone();
    const bool granted = co_await asking;
    // Closing the card during the question leaves the connecting phase. If it was closed and
    // opened again, the phase may match once more, and the client test keeps a late answer from
    // replacing a connection already made.
    if (!self || !self->m_phase.is(Case::connecting) || self->m_client)
        co_return;
    if (granted)
        self->connect(prefs);
    else
        self->fail(TalkAITexts::noMicrophone(), FailureAction::microphoneSettings);
}

QCoro::Task<std::optional<AskAIEndpoint>> TalkAIController::endpoint()
{
    QPointer<TalkAIController> self = this;
    std::optional<QString> key;
    // The key store is read for a remote server only; in the other modes the endpoint is built
    // with an empty optional as its key.
    if (m_store.prefs().serverMode == AskAIServerMode::remote) {
        auto reading = m_seams.readRemoteKey();
        key = co_await reading;
    }
    // Yields nothing if the controller is gone or start() has not run, which connect treats like a
    // missing address.
    if (!self || !self->m_services)
        co_return std::nullopt;
    co_return self->m_store.prefs().endpoint(self->m_services->config(), key);
}

QCoro::Task<> TalkAIController::connect(TalkPrefs prefs)
{
    QPointer<TalkAIController> self = this;
    // Connecting from here on; the key read below may take a moment.
    setPhase({Case::connecting, {}});
    // Drops the action left by an earlier failure; endSession does not reset it.
    setFailureAction(FailureAction::none);
    QList<QPair<QString, QString>> query {{QStringLiteral("model"), prefs.model}};
    // The limit is sent only when switched on and is held to 2...1000: a stored 5000 goes out as
    // 1000, a 0 as 2.
    if (prefs.gpuPowerLimitEnabled)
        query.append({QStringLiteral("gpu_power_limit_w"),
                      QString::number(std::clamp<qint64>(prefs.gpuPowerLimitWatts, 2, 1000))});
    auto finding = endpoint();
    const std::optional<AskAIEndpoint> found = co_await finding;
    // The user may have closed the card meanwhile.
    if (!self || !self->m_phase.is(Case::connecting) || self->m_client)
        co_return;
    const std::optional<QUrl> url = found ? found->webSocketURL(QStringLiteral("/v1/realtime"), query) : std::nullopt;
    if (!url) {
        // With a remote server the address comes from the settings, so the card offers to open
        // them; otherwise there is nothing there for the user to correct.
        self->fail(TalkAITexts::disconnected(), self->m_store.prefs().serverMode == AskAIServerMode::remote
                                           ? FailureAction::appSettings
                                           : FailureAction::none);
        co_return;
    }
    auto client = std::make_unique<RealtimeVoiceClient>(*url, found->apiKey);
    RealtimeVoiceClient* made = client.get();
    QPointer<RealtimeVoiceClient> weakClient = made;
    // Compares the sender with the current client, so a late event from a client that was closed
    // or replaced is ignored. The callback holds both objects by guarded pointers and keeps
    // neither alive.
    client->onEvent = [self, weakClient](std::optional<RealtimeVoiceEvent> event) {
        if (self && weakClient && self->m_client.get() == weakClient.data())
            self->handle(event);
    };
    // Stored before connecting: an event raised while connect() runs would otherwise fail the
    // identity test above and be lost.
    self->m_client = std::move(client);
    made->connect();
}

QCoro::Task<> TalkAIController::retryConnect(TalkPrefs prefs)
{
    QPointer<TalkAIController> self = this;
    auto waiting = QCoro::sleepFor(m_timing.retryDelay);
    co_await waiting;
    // Gives up quietly if the conversation ended during the delay or another attempt has already
    // made a client.
    if (self && self->m_phase.is(Case::connecting) && !self->m_client)
        self->connect(prefs);
}

void TalkAIController::fail(const QString& text, FailureAction action)
{
    // Teardown comes first so that the failure is shown over a stopped session. The action is set
    // before the phase, so a listener to phaseChanged already reads the action that belongs to
    // this failure. The panel stays open.
    teardown();
    setFailureAction(action);
    setPhase(Phase::failed(text));
}

void TalkAIController::endSession(bool animated)
{
    // The phase turns idle after teardown, so a listener that opens a new conversation from
    // phaseChanged does not have its client torn down here.
    teardown();
    setPhase({Case::idle, {}});
    if (m_panel)
        m_panel->hide(animated);
}

void TalkAIController::switchToText()
{
    endSession(true);
    if (openText)
        openText();
}

void TalkAIController::teardown()
{
    m_meterTimer.stop();
    if (m_client) {
        // Closing reports nothing; the client goes after this call returns.
        m_client->close();
        // Releasing empties m_client at once, so events still under way fail the identity test in
        // connect. Deletion has to wait because teardown can be reached from the client's own
        // event callback.
        m_client.release()->deleteLater();
    }
    if (m_audio) {
        // Read from the engine before it is stopped and released. The value is stored per model
        // and outlives the session.
        m_startBuffers[m_sessionModel] = m_audio->startBufferSamples();
        // The callbacks are removed before stop(), so that the engine cannot call back into a
        // session that is being taken down.
        m_audio->onFrame = nullptr;
        m_audio->onRestart = nullptr;
        m_audio->stop();
        m_audio.release()->deleteLater();
    }
    m_awaitingReply = false;
    m_replyRequested = false;
    m_replyItemID.reset();
    m_replyResponseID.reset();
    m_ignoredResponses.clear();
    m_replyAudioCut = false;
    m_dropNextReply = false;
    m_turnAudio.clear();
    setLevel(0);
    cancelTools();
    m_screenshot.reset();
    setSharingScreen(false);
    // Empty capabilities hide the share button and make toggleScreenShare do nothing until a
    // session reports image input again.
    setCapabilities({});
    setNotice(std::nullopt);
}

void TalkAIController::tick()
{
    switch (m_phase.value) {
    case Case::listening:
    case Case::userSpeaking:
        setLevel(meterLevel(m_micLevel));
        // Only the listening phase can run out; someone who is still talking is not cut off. The
        // return matters because endSession has just torn down the state that the rest of the tick
        // reads.
        if (m_phase.is(Case::listening) && m_lastSpeech.msecsTo(now()) > qint64(kIdleSeconds * 1000)) {
            endSession(true);
            return;
        }
        break;
    case Case::speaking:
        setLevel(m_audio ? meterLevel(m_audio->outputLevel()) : 0);
        updateCaption();
        endOfPlayback();
        break;
    default:
        setLevel(0);
        break;
    }
    // A server that went quiet in the middle of a response would keep the
    // conversation waiting for ever: such a response ends as finished.
    if (m_replyRequested && m_lastResponseEvent.msecsTo(now()) > qint64(kSilentResponseSeconds * 1000)) {
        qCInfo(lcAskAI) << "Vorn: Ask AI voice reply timed out";
        m_dropNextReply = false;
        // Tool calls gathered from the unfinished response are dropped before replyFinished runs,
        // so that it works with the reply text alone.
        m_pendingCalls.clear();
        m_reply.markDone();
        replyFinished();
    }
}

// ---- The card's controls

void TalkAIController::toggleMute()
{
    // Without an audio engine just the flag and its signal change. Teardown leaves the flag as it
    // is.
    m_isMuted = !m_isMuted;
    emit mutedChanged();
    if (m_audio)
        m_audio->setInputMuted(m_isMuted);
    // Muting in mid-sentence discards what was said so far, both here and in the server's input
    // buffer, so that half a sentence does not get an answer. The phase goes back to listening
    // because the speech it stood for is gone.
    if (m_isMuted && m_turnAudio.isSpeaking()) {
        m_turnAudio.resetDetector();
        m_turnAudio.discardPending();
        send(TalkAIRealtimeMessages::typed("input_audio_buffer.clear"));
        if (m_phase.is(Case::userSpeaking))
            setPhase({Case::listening, {}});
    }
}

void TalkAIController::toggleScreenShare()
{
    if (!m_capabilities.inputImage)
        return;
    // Switching off comes before the permission test, so sharing can be stopped whatever the
    // session allows, and the picture already taken is dropped with it.
    if (m_isSharingScreen) {
        setSharingScreen(false);
        m_screenshot.reset();
        return;
    }
    if (m_seams.screenCaptureAllowed()) {
        setSharingScreen(true);
        return;
    }
    showNotice(localized("talkai.share.permission",
                         "This desktop session does not let Vorn see the screen. Sign in to an X11 session, or "
                         "install the desktop's screenshot portal, then restart Vorn.",
                         "Screen sharing is not possible in this desktop session"));
}

void TalkAIController::showNotice(const QString& text)
{
    // Each notice gets its own number. If notice 2 replaces notice 1 early, the timer of the first
    // finds 2 instead of 1 and leaves the text alone, so the second keeps its full lifetime.
    ++m_noticeToken;
    setNotice(text);
    clearNotice(m_noticeToken);
}

QCoro::Task<> TalkAIController::clearNotice(int token)
{
    QPointer<TalkAIController> self = this;
    auto waiting = QCoro::sleepFor(m_timing.noticeLifetime);
    co_await waiting;
    if (self && self->m_noticeToken == token)
        self->setNotice(std::nullopt);
}

void TalkAIController::keepReply(const QString& text)
{
    const QString kept = text.trimmed();
    // A reply of nothing but white space is not kept and does not enable copying.
    if (kept.isEmpty())
        return;
    m_replies.append(kept);
    setCanCopyReplies(true);
}

void TalkAIController::copyReplies()
{
    QList<QString> list = m_replies;
    const QString shown = m_transcript.trimmed();
    // Adds the reply on screen unless it is already the last one kept: with A and B kept, a
    // transcript of "B" copies A and B, while "C" copies all three.
    if (!shown.isEmpty() && (list.isEmpty() || list.last() != shown))
        list.append(shown);
    if (list.isEmpty())
        return;
    m_seams.copyText(list.join(QStringLiteral("\n\n")));
}

void TalkAIController::performFailureAction()
{
    // Taken before the session ends, and the card is closed before a settings window opens.
    const FailureAction action = m_failureAction;
    endSession(false);
    if (action == FailureAction::microphoneSettings)
        m_seams.openMicrophoneSettings();
    else if (action == FailureAction::appSettings && m_openSettingsAction)
        m_openSettingsAction();
}

void TalkAIController::answerScreenshot(bool allowed)
{
    // A second answer to the same question is ignored. The flag is cleared before the signal, so a
    // listener that reacts at once finds the question closed.
    if (!m_askingScreenshot)
        return;
    setAskingScreenshot(false);
    emit screenshotAnswered(allowed);
}

// ---- Observable setters

void TalkAIController::setPhase(const Phase& phase)
{
    // This and the setters below signal only when assign returns true, so tick can set the level
    // on each round without needless redraws. The value is stored before the signal, and listeners
    // read the new one.
    if (assign(m_phase, phase))
        emit phaseChanged();
}

void TalkAIController::setFailureAction(FailureAction action)
{
    if (assign(m_failureAction, action))
        emit failureActionChanged();
}

void TalkAIController::setTranscript(const QString& text)
{
    if (assign(m_transcript, text))
        emit transcriptChanged();
}

void TalkAIController::setLevel(double level)
{
    if (assign(m_level, level))
        emit levelChanged();
}

void TalkAIController::setCanCopyReplies(bool can)
{
    if (assign(m_canCopyReplies, can))
        emit canCopyRepliesChanged();
}

void TalkAIController::setCapabilities(const RealtimeVoiceCapabilities& capabilities)
{
    if (assign(m_capabilities, capabilities))
        emit capabilitiesChanged();
}

void TalkAIController::setSharingScreen(bool sharing)
{
    if (assign(m_isSharingScreen, sharing))
        emit sharingScreenChanged();
}

void TalkAIController::setToolActivity(const std::optional<AskAIToolActivity>& activity)
{
    if (assign(m_toolActivity, activity))
        emit toolActivityChanged();
}

void TalkAIController::setNotice(const std::optional<QString>& notice)
{
    if (assign(m_notice, notice))
        emit noticeChanged();
}

void TalkAIController::setHotKeyError(const std::optional<QString>& error)
{
    if (assign(m_hotKeyError, error))
        emit hotKeyErrorChanged();
}

void TalkAIController::setAskingScreenshot(bool asking)
{
    if (assign(m_askingScreenshot, asking))
        emit askingScreenshotChanged();
}
