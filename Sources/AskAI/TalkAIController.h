#pragma once

#include "AskAI/AskAIEndpoint.h"
#include "AskAI/AskAIHotKeyBinding.h"
#include "AskAI/AskAIImage.h"
#include "AskAI/AskAIToolActivity.h"
#include "AskAI/AskAIToolRunning.h"
#include "AskAI/ChatToolCall.h"
#include "AskAI/MicrophoneAccess.h"
#include "AskAI/RealtimeVoiceCapabilities.h"
#include "AskAI/RealtimeVoiceEvent.h"
#include "AskAI/TalkAICaptions.h"
#include "AskAI/TalkAIControlling.h"
#include "AskAI/TalkAIPanelControlling.h"
#include "AskAI/TalkAIReplyCaption.h"
#include "AskAI/TalkAITurnAudio.h"
#include "AskAI/TalkPrefs.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AppServices;
class AskAIStore;
class RealtimeVoiceClient;
class VoiceAudioEngine;

// The one coordinator of Talk AI, the realtime voice assistant. It owns the
// voice shortcut, the voice card (made at the first conversation) and, for one
// conversation at a time, the realtime connection, the audio engine and the
// user's turn audio with its speech detector (`TalkAITurnAudio`). It decides on
// this side when the user's turn begins and ends, streams the turn, asks for
// the spoken reply, lets captions follow the audio actually played
// (`TalkAIReplyCaption`) and answers the model's tool calls. Main thread only;
// every callback it hands out holds it weakly.
class TalkAIController final : public TalkAIControlling {
    Q_OBJECT
public:
    struct Phase {
        enum class Case { idle, connecting, listening, userSpeaking, thinking, speaking, failed };
        Case value = Case::idle;
        QString message;  // the text shown with `failed`

        static Phase failed(QString text) { return {Case::failed, std::move(text)}; }
        bool operator==(const Phase& other) const
        {
            return value == other.value && (value != Case::failed || message == other.message);
        }
        bool is(Case c) const { return value == c; }
    };
    using PhaseCase = Phase::Case;

    enum class FailureAction { none, microphoneSettings, appSettings };

    // What the controller reaches outside itself; each empty member takes the real one.
    struct Seams {
        std::function<QDateTime()> now;
        std::function<std::unique_ptr<VoiceAudioEngine>()> makeAudio;
        std::function<std::unique_ptr<TalkAIPanelControlling>(TalkAIController&)> makePanel;
        std::unique_ptr<AskAIHotKeyBinding> hotKey;
        std::function<std::optional<QString>()> frontApplication;
        std::function<QCoro::Task<std::optional<QString>>()> readRemoteKey;
        // Why voice cannot run here (its module did not load); empty when it can.
        std::function<QString()> voiceUnavailable;
        std::function<bool()> hasMicrophone;
        std::function<MicrophoneAccess::State()> microphoneState;
        std::function<QCoro::Task<bool>()> requestMicrophone;
        std::function<bool()> openMicrophoneSettings;
        std::function<bool()> screenCaptureAllowed;
        std::function<QCoro::Task<AskAIImage>(int maxPixelSize)> captureScreen;
        std::function<std::unique_ptr<AskAIToolRunning>(const AskAIEndpoint&)> makeToolRunner;
        std::function<void(const QString&)> copyText;
    };

    struct Timing {
        std::chrono::milliseconds meterPeriod {33};  // 1/30 s
        std::chrono::milliseconds retryDelay {300};
        std::chrono::milliseconds noticeLifetime {5000};
        std::chrono::milliseconds playbackPoll {50};
    };

    static constexpr int kFrameBytes = 960;
    static constexpr int kPreRollFrames = TalkAITurnAudio::kPreRollFrames;
    static constexpr int kFlushBytes = TalkAITurnAudio::kFlushBytes;
    static constexpr int kLongestTurnFrames = 3000;
    static constexpr int kScreenshotPixels = 1024;
    static constexpr int kMostConnectRetries = 10;
    static constexpr int kMostToolRounds = 4;
    static constexpr double kIdleSeconds = 600;
    static constexpr double kSilentResponseSeconds = 30;

    explicit TalkAIController(AskAIStore& store, Seams seams = {}, QObject* parent = nullptr);
    TalkAIController(AskAIStore& store, Seams seams, Timing timing, QObject* parent = nullptr);
    ~TalkAIController() override;

    // Launch, preferences and termination.
    void start(AppServices& services, std::function<void()> openSettings);
    void prefsChanged(const TalkPrefs& old, const TalkPrefs& now);
    void shutdown();
    std::function<void()> willOpen;  // the Ask AI panel hides itself here
    std::function<void()> openText;  // the Ask AI panel shows itself here

    // TalkAIControlling
    const std::optional<QString>& hotKeyError() const override { return m_hotKeyError; }
    bool isHotKeySuspended() const override { return m_hotKeySuspended; }
    void setHotKeySuspended(bool suspended) override;
    void applyHotKey() override;

    // The conversation and the card's controls.
    // The Talk AI hot key: ends a conversation under way, else opens one.
    void shortcutPressed();
    void open();
    void endSession(bool animated);
    void switchToText();
    void toggleMute();
    void toggleScreenShare();
    void finishTurn();
    void copyReplies();
    void performFailureAction();
    // The card's answer to `isAskingScreenshot`.
    void answerScreenshot(bool allowed);

    // Observable state; each change emits its signal once.
    const Phase& phase() const { return m_phase; }
    FailureAction failureAction() const { return m_failureAction; }
    bool isMuted() const { return m_isMuted; }
    const QString& transcript() const { return m_transcript; }
    double level() const { return m_level; }
    bool canCopyReplies() const { return m_canCopyReplies; }
    const RealtimeVoiceCapabilities& capabilities() const { return m_capabilities; }
    bool isSharingScreen() const { return m_isSharingScreen; }
    const std::optional<AskAIToolActivity>& toolActivity() const { return m_toolActivity; }
    const std::optional<QString>& notice() const { return m_notice; }
    // A tool round wants a screenshot after the turn has read web content.
    bool isAskingScreenshot() const { return m_askingScreenshot; }

    // The voice card's window; plugged in by the widget layer before the first conversation.
    void setPanelFactory(std::function<std::unique_ptr<TalkAIPanelControlling>(TalkAIController&)> factory)
    {
        m_seams.makePanel = std::move(factory);
    }

    const QList<QString>& replies() const { return m_replies; }
    TalkAIPanelControlling* panel() const { return m_panel.get(); }

    // Caption helpers; counts are in user-perceived characters.
    static QList<QString> captionLines(const QString& text, int limit) { return TalkAICaptions::lines(text, limit); }
    static double defaultSecondsPerChar(const QString& text) { return TalkAICaptions::defaultSecondsPerChar(text); }
    static bool isUnspaced(QStringView character) { return TalkAICaptions::isUnspaced(character); }
    static bool isHangul(QStringView character) { return TalkAICaptions::isHangul(character); }
    // The server's errors that end the turn, not the conversation.
    static const QSet<QString>& turnErrors();
    // The first `share` (0...1) of `text`, completed to the end of a word
    // except in scripts written without spaces.
    static QString captionCut(const QString& text, double share) { return TalkAICaptions::cut(text, share); }

signals:
    void phaseChanged();
    void failureActionChanged();
    void mutedChanged();
    void transcriptChanged();
    void levelChanged();
    void canCopyRepliesChanged();
    void capabilitiesChanged();
    void sharingScreenChanged();
    void toolActivityChanged();
    void noticeChanged();
    void askingScreenshotChanged();
    void screenshotAnswered(bool allowed);

private:
    // Session start and end.
    void beginConversation();
    QCoro::Task<> askMicrophone(TalkPrefs prefs);
    QCoro::Task<> connect(TalkPrefs prefs);
    QCoro::Task<std::optional<AskAIEndpoint>> endpoint();
    QCoro::Task<> retryConnect(TalkPrefs prefs);
    QCoro::Task<> clearNotice(int token);
    void fail(const QString& text, FailureAction action);
    void teardown();
    void showNotice(const QString& text);
    void keepReply(const QString& text);
    void tick();

    // Turn-taking.
    void startListening(const QString& modelDefault);
    void handleFrame(const QByteArray& frame, double level);
    void beginTurn(bool interrupting);
    void commitTurn();
    struct Screenshot {
        bool done = false;
        std::optional<AskAIImage> image;
        std::function<void()> then;  // set by a commit that waits for it
    };
    QCoro::Task<> takeScreenshot(std::shared_ptr<Screenshot> shot);
    void endOfPlayback();
    void audioRestarted(int playedMs);

    // Replies, captions, tools.
    void handle(const std::optional<RealtimeVoiceEvent>& event);
    void handleError(const RealtimeVoiceEvent::Error& error);
    bool adoptResponse(const QString& responseID);
    void endOfReply();
    void requestReply();
    void replyFinished();
    void updateCaption();
    void runTools();
    QCoro::Task<> startTools(QList<ChatToolCall> calls, std::uint64_t round);
    QCoro::Task<> toolRound(QList<ChatToolCall> calls, AskAIEndpoint endpoint, std::uint64_t round);
    QCoro::Task<bool> screenshotAllowed(std::uint64_t round);
    void cancelTools();
    void sendImage(const AskAIImage& image);
    void truncate(const QString& itemID, int heardMs);
    void send(const QJsonObject& message);

    // Observable setters.
    void setPhase(const Phase& phase);
    void setFailureAction(FailureAction action);
    void setTranscript(const QString& text);
    void setLevel(double level);
    void setCanCopyReplies(bool can);
    void setCapabilities(const RealtimeVoiceCapabilities& capabilities);
    void setSharingScreen(bool sharing);
    void setToolActivity(const std::optional<AskAIToolActivity>& activity);
    void setNotice(const std::optional<QString>& notice);
    void showsMicrophoneLost(bool lost);
    void setHotKeyError(const std::optional<QString>& error);
    void setAskingScreenshot(bool asking);

    QDateTime now() const { return m_seams.now(); }
    bool isLive() const;  // a conversation runs: connecting ... speaking

    AskAIStore& m_store;
    Seams m_seams;
    Timing m_timing;
    TalkAITurnAudio m_turnAudio;
    TalkAIReplyCaption m_reply;

    Phase m_phase;
    FailureAction m_failureAction = FailureAction::none;
    bool m_isMuted = false;
    QString m_transcript;
    double m_level = 0;
    std::optional<QString> m_hotKeyError;
    bool m_canCopyReplies = false;
    RealtimeVoiceCapabilities m_capabilities;
    bool m_isSharingScreen = false;
    std::optional<AskAIToolActivity> m_toolActivity;
    std::optional<QString> m_notice;
    bool m_askingScreenshot = false;

    std::unique_ptr<TalkAIPanelControlling> m_panel;
    QPointer<AppServices> m_services;
    std::function<void()> m_openSettingsAction;
    bool m_hotKeySuspended = false;
    std::unique_ptr<RealtimeVoiceClient> m_client;
    std::unique_ptr<VoiceAudioEngine> m_audio;
    double m_micLevel = -120;
    bool m_awaitingReply = false;
    bool m_replyRequested = false;
    int m_turnToken = 0;
    std::shared_ptr<Screenshot> m_screenshot;
    QList<ChatToolCall> m_pendingCalls;
    int m_toolRounds = 0;
    std::optional<std::uint64_t> m_toolRound;  // the running round's number; absent: none runs
    std::uint64_t m_roundCounter = 0;
    int m_noticeToken = 0;
    std::optional<QString> m_replyItemID;
    std::optional<QString> m_replyResponseID;
    QSet<QString> m_ignoredResponses;  // responses thrown away by a barge-in
    bool m_replyAudioCut = false;      // the audio restarted mid-reply: its rest stays silent
    QDateTime m_lastSpeech;
    QDateTime m_lastResponseEvent;
    bool m_dropNextReply = false;
    QList<QString> m_replies;
    int m_connectAttempts = 0;
    QTimer m_meterTimer;
    QMap<QString, std::uint32_t> m_startBuffers;
    QString m_sessionModel;
    std::optional<QString> m_sourceApp;
    // Per user turn: whether a web tool answered, and the user's answer about a screenshot.
    bool m_webResultArrived = false;
    std::optional<bool> m_screenshotAllowed;
};
