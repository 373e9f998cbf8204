#include "AskAI/TalkAIController.h"

#include "AppView/AppServices.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/AskAITool.h"
#include "AskAI/AskAIToolRunner.h"
#include "AskAI/FrontApplication.h"
#include "AskAI/GlobalHotKey.h"
#include "AskAI/PromptContext.h"
#include "AskAI/QtVoiceAudioBackend.h"
#include "AskAI/RealtimeVoiceClient.h"
#include "AskAI/ScreenCapture.h"
#include "AskAI/UnicodeText.h"
#include "AskAI/VoiceAudioEngine.h"
#include "Config/Keychain.h"
#include "Shared/Assign.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"

#include <QAudioDevice>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaDevices>
#include <QRegularExpression>

#include <QCoroSignal>
#include <QCoroTimer>

#include <algorithm>
#include <cmath>

namespace {

using Case = TalkAIController::PhaseCase;

QJsonObject typed(const char* type) { return {{QStringLiteral("type"), QString::fromLatin1(type)}}; }

double meterLevel(double dB) { return std::clamp((dB + 60) / 50, 0.0, 1.0); }

QString hotKeyErrorText(int status, const HotKeyCombo& combo)
{
    if (status == GlobalHotKey::statusUnsupported || status == GlobalHotKey::statusNoKey)
        return GlobalHotKey::statusText(status);
    return localized("talkai.hotkey.error.in_use",
                     "%@ is already used by the system, Ask AI, or another app. Choose a different shortcut.",
                     "Why the Talk AI shortcut could not be registered; the argument is the shortcut")
        .replace(QStringLiteral("%@"), combo.displayString());
}

QString disconnectedText()
{
    return localized("talkai.error.disconnected", "Lost the connection to the server. Make sure it is running.",
                     "The voice conversation ended because the server connection was lost");
}

// Access counts as refused while the sound server lists no input device.
QString noMicrophoneText()
{
    return localized("talkai.error.microphone",
                     "No microphone was found. Connect one, or check the input device in the sound settings.",
                     "The voice conversation cannot use the microphone");
}

// The server's own words, else its code; a card with neither would explain nothing.
QString serverErrorText(const RealtimeVoiceEvent::Error& error)
{
    if (!error.message.isEmpty())
        return error.message;
    if (!error.code.isEmpty())
        return error.code;
    return localized("talkai.error.server_ended", "The voice server ended the conversation without giving a reason.",
                     "A voice server error that carried neither a code nor a message");
}

bool isLineBreak(QStringView character)
{
    const char32_t c = UnicodeText::firstCodePoint(character);
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSentenceEnd(QStringView character)
{
    if (character.size() != 1)
        return false;
    const char16_t c = character.front().unicode();
    return c == 0x3002 || c == 0xFF1F || c == 0xFF01 || c == u'.' || c == u'?' || c == u'!';
}

bool isCloser(QStringView character)
{
    if (character.size() != 1)
        return false;
    switch (character.front().unicode()) {
    case 0x3002: case 0xFF1F: case 0xFF01: case u'?': case u'!': case u'"': case u'\'':
    case 0x201D: case 0x2019: case 0x300D: case 0x300F: case u')': case u']':
        return true;
    default:
        return false;
    }
}

template<typename Test>
bool anyCodePoint(QStringView character, Test test)
{
    for (const char32_t c : character.toUcs4())
        if (test(c))
            return true;
    return false;
}

qsizetype characterCount(const QString& text) { return UnicodeText::graphemes(text).size(); }

QString joinedWords(const QString& sentence)
{
    return sentence.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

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
{
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_seams.makeAudio)
        m_seams.makeAudio = [] { return std::make_unique<VoiceAudioEngine>(std::make_unique<QtVoiceAudioBackend>()); };
    if (!m_seams.hotKey)
        m_seams.hotKey = AskAIHotKeyBinding::global();
    if (!m_seams.frontApplication)
        m_seams.frontApplication = &FrontApplication::name;
    if (!m_seams.readRemoteKey)
        m_seams.readRemoteKey = [] { return Keychain::read(Keychain::askAIRemoteKey()); };
    if (!m_seams.hasMicrophone)
        m_seams.hasMicrophone = [] { return !QMediaDevices::defaultAudioInput().isNull(); };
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
    m_client.reset();
    m_audio.reset();
}

// ---- Launch, the shortcut and preferences

void TalkAIController::start(AppServices& services, std::function<void()> openSettings)
{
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
        QPointer<TalkAIController> self = this;
        const int status = m_seams.hotKey->registerCombo(prefs.hotKey, [self] {
            if (self)
                self->shortcutPressed();
        });
        setHotKeyError(status == 0 ? std::nullopt : std::optional(hotKeyErrorText(status, prefs.hotKey)));
        return;
    }
    m_seams.hotKey->unregister();
    if (!prefs.enabled)
        setHotKeyError(std::nullopt);
}

void TalkAIController::shortcutPressed()
{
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
    if (m_audio)
        m_audio->setSpeechSpeed(now.speechSpeed);
}

void TalkAIController::shutdown()
{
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
    m_sourceApp = m_seams.frontApplication();
    if (willOpen)
        willOpen();
    beginConversation();
}

void TalkAIController::beginConversation()
{
    if (!m_panel && m_seams.makePanel)
        m_panel = m_seams.makePanel(*this);
    setTranscript({});
    m_replyText.clear();
    m_replyDone = false;
    m_replies.clear();
    setCanCopyReplies(false);
    m_connectAttempts = 0;
    setLevel(0);
    if (m_panel)
        m_panel->show();

    const TalkPrefs prefs = m_store.prefs().talk;
    if (prefs.model.isEmpty()) {
        fail(localized("talkai.error.no_model", "Choose a voice model in Ask AI settings.",
                       "The voice conversation cannot start without a chosen voice model"),
             FailureAction::appSettings);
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
        setPhase({Case::connecting, {}});
        askMicrophone(prefs);
        break;
    case MicrophoneAccess::State::denied:
        fail(noMicrophoneText(), FailureAction::microphoneSettings);
        break;
    }
}

QCoro::Task<> TalkAIController::askMicrophone(TalkPrefs prefs)
{
    QPointer<TalkAIController> self = this;
    auto asking = m_seams.requestMicrophone();
    const bool granted = co_await asking;
    if (!self || !self->m_phase.is(Case::connecting) || self->m_client)
        co_return;
    if (granted)
        self->connect(prefs);
    else
        self->fail(noMicrophoneText(), FailureAction::microphoneSettings);
}

QCoro::Task<std::optional<AskAIEndpoint>> TalkAIController::endpoint()
{
    QPointer<TalkAIController> self = this;
    std::optional<QString> key;
    if (m_store.prefs().serverMode == AskAIServerMode::remote) {
        auto reading = m_seams.readRemoteKey();
        key = co_await reading;
    }
    if (!self || !self->m_services)
        co_return std::nullopt;
    co_return self->m_store.prefs().endpoint(self->m_services->config(), key);
}

QCoro::Task<> TalkAIController::connect(TalkPrefs prefs)
{
    QPointer<TalkAIController> self = this;
    // Connecting from here on; the key read below may take a moment.
    setPhase({Case::connecting, {}});
    setFailureAction(FailureAction::none);
    QList<QPair<QString, QString>> query {{QStringLiteral("model"), prefs.model}};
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
        self->fail(disconnectedText(), self->m_store.prefs().serverMode == AskAIServerMode::remote
                                           ? FailureAction::appSettings
                                           : FailureAction::none);
        co_return;
    }
    auto client = std::make_unique<RealtimeVoiceClient>(*url, found->apiKey);
    RealtimeVoiceClient* made = client.get();
    QPointer<RealtimeVoiceClient> weakClient = made;
    client->onEvent = [self, weakClient](std::optional<RealtimeVoiceEvent> event) {
        if (self && weakClient && self->m_client.get() == weakClient.data())
            self->handle(event);
    };
    self->m_client = std::move(client);
    made->connect();
}

QCoro::Task<> TalkAIController::retryConnect(TalkPrefs prefs)
{
    QPointer<TalkAIController> self = this;
    auto waiting = QCoro::sleepFor(m_timing.retryDelay);
    co_await waiting;
    if (self && self->m_phase.is(Case::connecting) && !self->m_client)
        self->connect(prefs);
}

void TalkAIController::fail(const QString& text, FailureAction action)
{
    teardown();
    setFailureAction(action);
    setPhase(Phase::failed(text));
}

void TalkAIController::endSession(bool animated)
{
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
        m_client.release()->deleteLater();
    }
    if (m_audio) {
        m_startBuffers[m_sessionModel] = m_audio->startBufferSamples();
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
    m_pendingAudio.clear();
    m_preRoll.clear();
    setLevel(0);
    cancelTools();
    m_screenshot.reset();
    setSharingScreen(false);
    setCapabilities({});
    setNotice(std::nullopt);
}

void TalkAIController::tick()
{
    switch (m_phase.value) {
    case Case::listening:
    case Case::userSpeaking:
        setLevel(meterLevel(m_micLevel));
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
        m_pendingCalls.clear();
        m_replyDone = true;
        replyFinished();
    }
}

// ---- The card's controls

void TalkAIController::toggleMute()
{
    m_isMuted = !m_isMuted;
    emit mutedChanged();
    if (m_audio)
        m_audio->setInputMuted(m_isMuted);
    if (m_isMuted && m_detector.isSpeaking) {
        m_detector = {};
        m_pendingAudio.clear();
        send(typed("input_audio_buffer.clear"));
        if (m_phase.is(Case::userSpeaking))
            setPhase({Case::listening, {}});
    }
}

void TalkAIController::toggleScreenShare()
{
    if (!m_capabilities.inputImage)
        return;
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
    if (kept.isEmpty())
        return;
    m_replies.append(kept);
    setCanCopyReplies(true);
}

void TalkAIController::copyReplies()
{
    QList<QString> list = m_replies;
    const QString shown = m_transcript.trimmed();
    if (!shown.isEmpty() && (list.isEmpty() || list.last() != shown))
        list.append(shown);
    if (list.isEmpty())
        return;
    m_seams.copyText(list.join(QStringLiteral("\n\n")));
}

void TalkAIController::performFailureAction()
{
    const FailureAction action = m_failureAction;
    endSession(false);
    if (action == FailureAction::microphoneSettings)
        m_seams.openMicrophoneSettings();
    else if (action == FailureAction::appSettings && m_openSettingsAction)
        m_openSettingsAction();
}

void TalkAIController::answerScreenshot(bool allowed)
{
    if (!m_askingScreenshot)
        return;
    setAskingScreenshot(false);
    emit screenshotAnswered(allowed);
}

// ---- Turn-taking

void TalkAIController::startListening(const QString& modelDefault)
{
    const TalkPrefs prefs = m_store.prefs().talk;
    QJsonObject output;
    if (!prefs.voice.isEmpty())
        output.insert(QStringLiteral("voice"), prefs.voice);
    PromptContext context;
    context.app = m_sourceApp;
    context.model = prefs.model;
    QJsonObject session {
        {QStringLiteral("type"), QStringLiteral("realtime")},
        {QStringLiteral("audio"),
         QJsonObject {{QStringLiteral("input"), QJsonObject {{QStringLiteral("turn_detection"), QJsonValue::Null}}},
                      {QStringLiteral("output"), output}}},
        {QStringLiteral("instructions"), prefs.instructions(modelDefault, context)},
    };
    if (m_capabilities.tools && prefs.tools.enabled) {
        const QJsonArray tools = AskAITool::realtimeTools(AskAITool::tools(prefs.tools, m_capabilities.inputImage));
        if (!tools.isEmpty())
            session.insert(QStringLiteral("tools"), tools);
    }
    QJsonObject update = typed("session.update");
    update.insert(QStringLiteral("session"), session);
    send(update);

    std::unique_ptr<VoiceAudioEngine> engine = m_seams.makeAudio();
    QPointer<TalkAIController> self = this;
    engine->onFrame = [self](const QByteArray& frame, double level) {
        if (self)
            self->handleFrame(frame, level);
    };
    engine->onRestart = [self](int playedMs) {
        if (self)
            self->audioRestarted(playedMs);
    };
    try {
        engine->start();
    } catch (const VornError& error) {
        qCWarning(lcAskAI).noquote() << "Vorn: Ask AI voice audio start failed - " + error.description();
        engine->onFrame = nullptr;
        engine->onRestart = nullptr;
        engine->stop();
        fail(localized("talkai.error.audio", "Couldn't start the microphone or speakers.",
                       "The voice conversation could not start its audio; the reason follows in parentheses")
                 + QStringLiteral(" (") + error.description() + QLatin1Char(')'),
             FailureAction::microphoneSettings);
        return;
    }
    engine->setInputMuted(m_isMuted);
    engine->setSpeechSpeed(prefs.speechSpeed);
    m_sessionModel = prefs.model;
    if (const auto learned = m_startBuffers.constFind(m_sessionModel); learned != m_startBuffers.constEnd())
        engine->setStartBufferSamples(*learned);
    m_audio = std::move(engine);
    m_detector = {};
    m_preRoll.clear();
    setPhase({Case::listening, {}});
    m_lastSpeech = now();
    m_meterTimer.start();
}

void TalkAIController::handleFrame(const QByteArray& frame, double level)
{
    if (!m_client || !m_audio || m_isMuted)
        return;
    m_micLevel = level;
    const bool assistantSpeaking = m_awaitingReply || m_audio->isPlayingReply();
    if (const auto event = m_detector.process(level, assistantSpeaking)) {
        switch (*event) {
        case VoiceActivityDetector::Event::speechStarted:
            beginTurn(false);
            break;
        case VoiceActivityDetector::Event::bargeIn:
            beginTurn(true);
            break;
        case VoiceActivityDetector::Event::speechEnded:
            commitTurn();
            break;
        case VoiceActivityDetector::Event::speechTooShort:
            m_pendingAudio.clear();
            send(typed("input_audio_buffer.clear"));
            if (m_phase.is(Case::userSpeaking))
                setPhase({Case::listening, {}});
            break;
        }
    }
    if (!m_client)
        return;  // the step above ended the conversation
    if (m_detector.isSpeaking) {
        append(frame);
        if (m_turnFrames >= kLongestTurnFrames)
            finishTurn();
        return;
    }
    if (m_preRoll.size() >= std::size_t(kPreRollFrames))
        m_preRoll.pop_front();
    m_preRoll.push_back(frame);
}

void TalkAIController::beginTurn(bool interrupting)
{
    if (!interrupting && m_phase.is(Case::speaking)) {
        if (m_audio)
            m_audio->stopPlayback();
        setTranscript(m_replyText);
        keepReply(m_replyText);
    }
    m_turnFrames = 0;
    ++m_turnToken;
    m_toolRounds = 0;
    m_webResultArrived = false;
    m_screenshotAllowed.reset();
    m_lastSpeech = now();
    cancelTools();
    if (m_isSharingScreen) {
        auto shot = std::make_shared<Screenshot>();
        m_screenshot = shot;
        takeScreenshot(shot);
    }
    if (interrupting) {
        updateCaption();
        m_replyText = m_transcript;
        if (m_awaitingReply || (m_audio && m_audio->isPlayingReply()))
            keepReply(m_transcript);
        const int heard = m_audio ? m_audio->stopPlayback() : 0;
        if (m_awaitingReply) {
            if (m_replyRequested) {
                send(typed("response.cancel"));
                m_dropNextReply = !m_replyItemID.has_value();
                if (m_replyResponseID)
                    m_ignoredResponses.insert(*m_replyResponseID);
            }
            m_awaitingReply = false;
            m_replyRequested = false;
        }
        // A reply cut by an audio restart was truncated at its heard part then.
        if (m_replyItemID && !m_replyAudioCut)
            truncate(*m_replyItemID, heard);
    }
    m_replyItemID.reset();
    m_replyResponseID.reset();
    m_replyAudioCut = false;
    for (const QByteArray& frame : m_preRoll) {
        ++m_turnFrames;
        m_pendingAudio += frame;
        if (m_pendingAudio.size() >= kFlushBytes)
            flushAudio();
    }
    m_preRoll.clear();
    setPhase({Case::userSpeaking, {}});
}

QCoro::Task<> TalkAIController::takeScreenshot(std::shared_ptr<Screenshot> shot)
{
    QPointer<TalkAIController> self = this;
    try {
        auto capturing = m_seams.captureScreen(kScreenshotPixels);
        shot->image = co_await capturing;
    } catch (const std::exception&) {
        shot->image.reset();  // no image; the reply is asked for without one
    }
    shot->done = true;
    if (self && shot->then)
        shot->then();
}

void TalkAIController::append(const QByteArray& frame)
{
    ++m_turnFrames;
    m_pendingAudio += frame;
    if (m_pendingAudio.size() >= kFlushBytes)
        flushAudio();
}

void TalkAIController::flushAudio()
{
    if (m_pendingAudio.isEmpty())
        return;
    QJsonObject message = typed("input_audio_buffer.append");
    message.insert(QStringLiteral("audio"), QString::fromLatin1(m_pendingAudio.toBase64()));
    send(message);
    m_pendingAudio.clear();
}

void TalkAIController::commitTurn()
{
    flushAudio();
    send(typed("input_audio_buffer.commit"));
    m_awaitingReply = true;
    setTranscript({});
    m_replyText.clear();
    m_replyDone = false;
    setPhase({Case::thinking, {}});
    if (!m_screenshot) {
        requestReply();
        return;
    }
    std::shared_ptr<Screenshot> shot = std::move(m_screenshot);
    const int token = m_turnToken;
    QPointer<TalkAIController> self = this;
    auto proceed = [self, shot, token] {
        if (!self || self->m_turnToken != token || !self->m_awaitingReply)
            return;
        if (shot->image)
            self->sendImage(*shot->image);
        self->requestReply();
    };
    if (shot->done)
        proceed();
    else
        shot->then = proceed;
}

void TalkAIController::finishTurn()
{
    if (!m_phase.is(Case::userSpeaking))
        return;
    m_detector.endTurn();
    commitTurn();
}

void TalkAIController::endOfPlayback()
{
    if (m_audio && m_audio->isPlayingReply())
        return;
    if (m_awaitingReply) {
        if (m_toolRound)
            setPhase({Case::thinking, {}});
        return;
    }
    if (m_audio)
        m_audio->stopPlayback();
    setTranscript(m_replyText);
    keepReply(m_replyText);
    setPhase({Case::listening, {}});
}

void TalkAIController::audioRestarted(int playedMs)
{
    // The engine silenced the rest of the reply it was playing: the server
    // learns how much was heard, and later audio of that reply stays unplayed.
    if (!m_replyItemID || m_replyAudioCut)
        return;
    truncate(*m_replyItemID, playedMs);
    m_replyAudioCut = true;
}

// ---- Replies, captions and tools

bool TalkAIController::adoptResponse(const QString& responseID)
{
    if (m_replyResponseID)
        return *m_replyResponseID == responseID;
    // The current response is the first one named after our request.
    if (responseID.isEmpty() || !m_replyRequested || m_dropNextReply || m_ignoredResponses.contains(responseID))
        return false;
    m_replyResponseID = responseID;
    return true;
}

void TalkAIController::handle(const std::optional<RealtimeVoiceEvent>& event)
{
    if (!event) {
        if (isLive())
            fail(disconnectedText(), FailureAction::none);
        return;
    }
    m_lastResponseEvent = now();
    std::visit(
        [this](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, RealtimeVoiceEvent::SessionCreated>) {
                m_connectAttempts = 0;
                setCapabilities(payload.capabilities);
                startListening(payload.instructions);
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::ResponseStarted>) {
                const bool ours = m_replyResponseID && *m_replyResponseID == payload.responseID;
                if (m_dropNextReply && !ours) {
                    m_dropNextReply = false;
                    if (!payload.responseID.isEmpty())
                        m_ignoredResponses.insert(payload.responseID);
                    truncate(payload.itemID, 0);
                    return;
                }
                if (payload.responseID.isEmpty() ? m_replyRequested && !m_replyResponseID
                                                 : adoptResponse(payload.responseID))
                    m_replyItemID = payload.itemID;
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::FunctionCall>) {
                if (adoptResponse(payload.responseID))
                    m_pendingCalls.append({payload.callID, payload.name, payload.arguments});
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::Audio>) {
                if (!m_replyItemID || *m_replyItemID != payload.itemID)
                    return;
                m_lastSpeech = now();
                if (m_audio && !m_replyAudioCut)
                    m_audio->enqueue(payload.pcm);
                if (m_phase.is(Case::thinking)) {
                    setPhase({Case::speaking, {}});
                    setToolActivity(std::nullopt);
                }
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::Transcript>) {
                if (!m_replyItemID || *m_replyItemID != payload.itemID)
                    return;
                m_replyText += payload.text;
                updateCaption();
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::ResponseDone>) {
                const bool byItem = m_replyItemID && !payload.itemID.isEmpty() && *m_replyItemID == payload.itemID;
                if (byItem || adoptResponse(payload.responseID)) {
                    endOfReply();
                    return;
                }
                // A reply cancelled before it started has ended without starting:
                // the next one is the answer to the new turn.
                if (m_dropNextReply && !m_replyResponseID) {
                    m_dropNextReply = false;
                    if (!payload.responseID.isEmpty())
                        m_ignoredResponses.insert(payload.responseID);
                }
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::Error>) {
                handleError(payload);
            }
        },
        event->payload);
}

void TalkAIController::handleError(const RealtimeVoiceEvent::Error& error)
{
    if (error.code == QLatin1StringView("session_limit") && m_phase.is(Case::connecting)
        && m_connectAttempts < kMostConnectRetries) {
        ++m_connectAttempts;
        if (m_client) {
            m_client->close();
            m_client.release()->deleteLater();
        }
        retryConnect(m_store.prefs().talk);
        return;
    }
    if (turnErrors().contains(error.code)) {
        m_dropNextReply = false;
        replyFinished();
        return;
    }
    fail(serverErrorText(error), FailureAction::none);
}

void TalkAIController::endOfReply()
{
    if (m_audio && m_audio->receivedSeconds() > 0 && !m_replyText.isEmpty()) {
        const double measured = m_audio->receivedSeconds() / double(characterCount(m_replyText));
        m_secondsPerChar = m_secondsPerChar ? (measured + *m_secondsPerChar) * 0.5 : measured;
    }
    m_replyDone = true;
    if (!m_pendingCalls.isEmpty() && m_toolRounds < kMostToolRounds) {
        runTools();
    } else {
        if (!m_pendingCalls.isEmpty())
            showNotice(localized("talkai.notice.tool_limit",
                                 "Stopped after four rounds of tools. Ask again to go on.",
                                 "The voice model asked for more tool rounds than one turn allows"));
        m_pendingCalls.clear();
        replyFinished();
    }
    updateCaption();
}

void TalkAIController::requestReply()
{
    send(typed("response.create"));
    m_replyRequested = true;
    m_lastResponseEvent = now();
}

void TalkAIController::replyFinished()
{
    m_awaitingReply = false;
    m_replyRequested = false;
    if (m_audio)
        m_audio->finishReply();
    if (m_phase.is(Case::thinking))
        setPhase({Case::listening, {}});
}

QString TalkAIController::captionCut(const QString& text, double share)
{
    const QList<QStringView> characters = UnicodeText::graphemes(text);
    const qsizetype count = characters.size();
    qsizetype cut = qsizetype(std::ceil(double(count) * std::min(1.0, share) - 1e-9));
    if (cut <= 0)
        return {};
    while (cut < count && UnicodeText::isLetterOrNumber(characters[cut]) && !isUnspaced(characters[cut]))
        ++cut;
    if (cut >= count)
        return text;
    return text.left(characters[cut].data() - text.constData());
}

void TalkAIController::updateCaption()
{
    if (!m_audio || (!m_audio->isPlayingReply() && m_audio->playedSeconds() == 0)) {
        setTranscript({});
        return;
    }
    const double played = m_audio->playedSeconds();
    const double received = m_audio->receivedSeconds();
    const double rate = m_secondsPerChar.value_or(defaultSecondsPerChar(m_replyText));
    const qsizetype characters = characterCount(m_replyText);
    const double total = m_replyDone ? received : std::max(received, rate * double(characters));
    if (m_replyText.isEmpty() || total <= 0) {
        setTranscript({});
        return;
    }
    setTranscript(captionCut(m_replyText, played / total));
}

double TalkAIController::defaultSecondsPerChar(const QString& text)
{
    for (const QStringView character : UnicodeText::graphemes(text))
        if (isUnspaced(character) || isHangul(character))
            return 0.17;
    return 0.06;
}

bool TalkAIController::isUnspaced(QStringView character)
{
    return anyCodePoint(character, [](char32_t c) {
        return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF);
    });
}

bool TalkAIController::isHangul(QStringView character)
{
    return anyCodePoint(character, [](char32_t c) {
        return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF);
    });
}

const QSet<QString>& TalkAIController::turnErrors()
{
    static const QSet<QString> errors {
        QStringLiteral("input_audio_buffer_commit_empty"),
        QStringLiteral("input_audio_buffer_empty"),
        QStringLiteral("conversation_already_has_active_response"),
        QStringLiteral("input_audio_buffer_too_large"),
        QStringLiteral("item_not_found"),
    };
    return errors;
}

QList<QString> TalkAIController::captionLines(const QString& text, int limit)
{
    const QList<QStringView> characters = UnicodeText::graphemes(text);
    QList<QString> sentences;
    QString current;
    const qsizetype count = characters.size();
    auto at = [&](qsizetype i) { return isLineBreak(characters[i]) ? QStringView(u" ") : characters[i]; };
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView c = at(i);
        const bool ellipsis = c == u"." && current.endsWith(QLatin1Char('.'));
        current += c;
        if (!isSentenceEnd(c) || ellipsis)
            continue;
        while (i + 1 < count && isCloser(at(i + 1)))
            current += at(++i);
        bool ends = true;
        if (i + 1 < count) {
            const QStringView next = at(i + 1);
            if (c == u"." || c == u"?" || c == u"!")
                ends = UnicodeText::isWhiteSpace(next);
            else
                ends = next != u".";
        }
        if (ends) {
            sentences.append(current);
            current.clear();
        }
    }
    sentences.append(current);
    QList<QString> lines;
    for (const QString& sentence : sentences)
        if (QString joined = joinedWords(sentence); !joined.isEmpty())
            lines.append(joined);
    if (limit >= 0 && lines.size() > limit)
        lines = lines.mid(lines.size() - limit);
    return lines;
}

void TalkAIController::runTools()
{
    const QList<ChatToolCall> calls = std::exchange(m_pendingCalls, {});
    ++m_toolRounds;
    m_replyRequested = false;
    if (m_audio)
        m_audio->finishReply();
    const std::uint64_t round = ++m_roundCounter;
    m_toolRound = round;
    startTools(calls, round);
}

QCoro::Task<> TalkAIController::startTools(QList<ChatToolCall> calls, std::uint64_t round)
{
    QPointer<TalkAIController> self = this;
    auto finding = endpoint();
    const std::optional<AskAIEndpoint> found = co_await finding;
    if (!self || self->m_toolRound != round)
        co_return;
    if (!found) {
        self->m_toolRound.reset();
        self->replyFinished();
        co_return;
    }
    self->toolRound(std::move(calls), *found, round);
}

QCoro::Task<bool> TalkAIController::screenshotAllowed(std::uint64_t round)
{
    if (!m_screenshotAllowed) {
        QPointer<TalkAIController> self = this;
        setAskingScreenshot(true);
        auto answered = qCoro(this, &TalkAIController::screenshotAnswered);
        const bool allowed = co_await answered;
        if (!self || self->m_toolRound != round)
            co_return false;
        self->m_screenshotAllowed = allowed;
    }
    co_return *m_screenshotAllowed;
}

QCoro::Task<> TalkAIController::toolRound(QList<ChatToolCall> calls, AskAIEndpoint endpoint, std::uint64_t round)
{
    QPointer<TalkAIController> self = this;
    const std::unique_ptr<AskAIToolRunning> runner = m_seams.makeToolRunner(endpoint);
    auto current = [&] { return self && self->m_toolRound == round; };
    for (const ChatToolCall& call : calls) {
        setToolActivity(AskAITool::activity(call));
        AskAIToolResult result;
        bool declined = false;
        // Web content read in this turn may try to make the model look at the
        // screen: the user decides on the card first.
        if (call.name == AskAITool::captureScreenName && m_webResultArrived) {
            auto asking = screenshotAllowed(round);
            const bool allowed = co_await asking;
            if (!current())
                co_return;
            declined = !allowed;
            if (declined)
                result = AskAITool::failure(QStringLiteral("permission_denied"),
                                            QStringLiteral("The user declined the screenshot."), true);
        }
        if (!declined) {
            auto running = runner->run(call);
            result = co_await running;
            if (!current())
                co_return;
        }
        if (call.name == AskAITool::webSearchName || call.name == AskAITool::fetchURLName)
            m_webResultArrived = true;
        if (m_toolActivity) {
            AskAIToolActivity done = *m_toolActivity;
            done.isRunning = false;
            done.failed = result.failed;
            setToolActivity(done);
        }
        QJsonObject item = typed("conversation.item.create");
        item.insert(QStringLiteral("item"), QJsonObject {{QStringLiteral("type"), QStringLiteral("function_call_output")},
                                                         {QStringLiteral("call_id"), call.id},
                                                         {QStringLiteral("output"), result.text}});
        send(item);
        if (result.image)
            sendImage(*result.image);
    }
    while (m_audio && m_audio->isPlayingReply()) {
        auto waiting = QCoro::sleepFor(m_timing.playbackPoll);
        co_await waiting;
        if (!current())
            co_return;
    }
    m_toolRound.reset();
    if (m_audio)
        m_audio->stopPlayback();
    keepReply(m_replyText);
    setTranscript({});
    m_replyText.clear();
    m_replyDone = false;
    setPhase({Case::thinking, {}});
    m_replyItemID.reset();
    m_replyResponseID.reset();
    m_replyAudioCut = false;
    requestReply();
}

void TalkAIController::cancelTools()
{
    m_toolRound.reset();
    m_pendingCalls.clear();
    setToolActivity(std::nullopt);
    if (m_askingScreenshot) {
        setAskingScreenshot(false);
        emit screenshotAnswered(false);  // the cancelled round stops at its check
    }
}

void TalkAIController::sendImage(const AskAIImage& image)
{
    QJsonObject part {{QStringLiteral("type"), QStringLiteral("input_image")},
                      {QStringLiteral("image_url"),
                       QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(image.jpegData.toBase64())}};
    QJsonObject item = typed("conversation.item.create");
    item.insert(QStringLiteral("item"), QJsonObject {{QStringLiteral("type"), QStringLiteral("message")},
                                                     {QStringLiteral("role"), QStringLiteral("user")},
                                                     {QStringLiteral("content"), QJsonArray {part}}});
    send(item);
}

void TalkAIController::truncate(const QString& itemID, int heardMs)
{
    QJsonObject message = typed("conversation.item.truncate");
    message.insert(QStringLiteral("item_id"), itemID);
    message.insert(QStringLiteral("content_index"), 0);
    message.insert(QStringLiteral("audio_end_ms"), heardMs);
    send(message);
}

void TalkAIController::send(const QJsonObject& message)
{
    if (m_client)
        m_client->send(message);
}

// ---- Observable setters

void TalkAIController::setPhase(const Phase& phase)
{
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
