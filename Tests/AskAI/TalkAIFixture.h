#pragma once

#include "AskAIControllerFakes.h"

#include "AppView/AppServices.h"
#include "AppView/AppServicesFactories.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/AskAIToolRunner.h"
#include "AskAI/TalkAIController.h"
#include "AskAI/VoiceAudioEngine.h"
#include "AskAI/VoiceAudioError.h"
#include "AskAI/VoiceStack/SpeexSampleRateConverter.h"
#include "Config/AppConfig.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/TempHome.h"
#include "Support/TestTiming.h"

#include <QCoreApplication>
#include <QCoroTimer>

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Sound devices a voice test drives: a 24 kHz microphone fed frame by frame
// at scripted levels, and a reply player whose clock the test moves.
struct TalkAIDevices {
    VoiceAudioBackend::TapBlock tap;
    const void* tapOwner = nullptr;  // the backend whose tap `tap` is
    std::vector<std::vector<float>> scheduled;
    std::optional<qint64> played;
    std::function<void()>* configurationChange = nullptr;
    double now = 100;
    double speed = 1.0;
    bool refuseStart = false;
    bool noMicrophone = false;  // the input format is unusable
};

class TalkAIFakeBackend final : public VoiceAudioBackend {
public:
    explicit TalkAIFakeBackend(TalkAIDevices& devices) : d(devices) { d.configurationChange = &onConfigurationChange; }
    // An engine of an ended session may go after the next one started: what
    // it leaves must not take the newer backend's microphone or device watch.
    ~TalkAIFakeBackend() override
    {
        if (d.configurationChange == &onConfigurationChange)
            d.configurationChange = nullptr;
        removeTap();
    }
    void enableVoiceProcessing() override {}
    InputFormat inputFormat() const override { return d.noMicrophone ? InputFormat{} : InputFormat{24000, 1}; }
    void connectGraph(InputFormat) override {}
    void installTap(InputFormat, TapBlock block) override
    {
        d.tap = std::move(block);
        d.tapOwner = this;
    }
    void removeTap() override
    {
        if (d.tapOwner != this)
            return;
        d.tap = nullptr;
        d.tapOwner = nullptr;
    }
    std::unique_ptr<SampleRateConverter> makeConverter(double inputRate, int outputRate) const override
    {
        return SpeexSampleRateConverter::create(inputRate, outputRate);
    }
    void startEngine() override
    {
        if (d.refuseStart)
            throw VoiceAudioError(QStringLiteral("The device is busy."));
    }
    void stopEngine() override {}
    void schedule(std::vector<float> samples) override { d.scheduled.push_back(std::move(samples)); }
    void play() override { d.played = 0; }
    void stopPlayer() override { d.played.reset(); }
    std::optional<qint64> playerSampleTime() const override { return d.played; }
    double speed() const override { return d.speed; }
    void setSpeed(double speed) override { d.speed = speed; }
    void setInputMuted(bool) override {}
    double uptime() const override { return d.now; }

private:
    TalkAIDevices& d;
};

// The voice card as the controller sees it: its shows and hides.
class FakeTalkPanel final : public TalkAIPanelControlling {
public:
    void show() override { ++shows; }
    void hide(bool animated) override { hides.push_back(animated); }
    int shows = 0;
    std::vector<bool> hides;
};

// A voice controller on the development server's realtime endpoint, with fake
// sound devices, a fake card, a fake shortcut, a clock the test moves and a
// screen that captures a fixed picture.
class TalkAIFixture {
public:
    static constexpr double kQuiet = 0.001;  // -60 dB
    static constexpr double kLoud = 0.1;     // -20 dB

    TalkAIFixture()
    {
        store.setSaveDelay(std::chrono::hours(1));
        store.update([](AskAIPrefs& prefs) {
            prefs.talk.enabled = true;
            prefs.talk.model = QStringLiteral("voice");
        });
        TalkAIController::Seams seams;
        seams.now = [this] { return clock; };
        seams.makeAudio = [this] { return std::make_unique<VoiceAudioEngine>(std::make_unique<TalkAIFakeBackend>(devices)); };
        seams.makePanel = [this](TalkAIController&) {
            auto made = std::make_unique<FakeTalkPanel>();
            panel = made.get();
            return made;
        };
        auto key = std::make_unique<FakeHotKey>();
        hotKey = key.get();
        seams.hotKey = std::move(key);
        seams.frontApplication = [] { return std::optional<QString>(QStringLiteral("Editor")); };
        seams.voiceUnavailable = [this] { return voiceUnavailable; };
        seams.hasMicrophone = [this] { return hasMicrophone; };
        seams.microphoneState = [this] { return microphone; };
        seams.requestMicrophone = [this] { return answerMicrophone(microphoneGranted); };
        seams.openMicrophoneSettings = [this] { return ++microphoneSettingsOpened > 0; };
        seams.screenCaptureAllowed = [this] { return captureAllowed; };
        seams.captureScreen = [this](int pixels) { return captureScreen(pixels); };
        seams.makeToolRunner = [](const AskAIEndpoint& endpoint) {
            return std::make_unique<AskAIToolRunner>(endpoint, TalkAIController::kScreenshotPixels,
                                                     [](int) { return picture(); });
        };
        seams.copyText = [this](const QString& text) { copied = text; };
        TalkAIController::Timing timing;
        timing.noticeLifetime = std::chrono::milliseconds(600);
        controller = std::make_unique<TalkAIController>(store, std::move(seams), timing);
        AppConfig config;
        config.basePath = home.path() + QStringLiteral("/base");
        config.port = server.port();
        config.apiKey = QStringLiteral("ask-key");
        services = std::make_unique<AppServices>(config, nullptr, AppServicesFactories {});
        controller->start(*services, [this] { ++settingsOpened; });
    }

    // The answer to the permission request comes a moment later.
    static QCoro::Task<bool> answerMicrophone(bool granted)
    {
        auto later = QCoro::sleepFor(std::chrono::milliseconds(100));
        co_await later;
        co_return granted;
    }

    static QCoro::Task<AskAIImage> picture()
    {
        AskAIImage image;
        image.jpegData = QByteArray("JPEG-BYTES");
        co_return image;
    }

    using Case = TalkAIController::PhaseCase;
    bool is(Case phase) const { return controller->phase().is(phase); }

    bool openListening()
    {
        controller->open();
        return waitUntil([&] { return is(Case::listening); });
    }

    // Microphone frames of one level, delivered to the controller in order.
    void frames(int count, double amplitude)
    {
        const std::vector<float> frame(480, float(amplitude));
        for (int i = 0; i < count; ++i) {
            devices.tap(frame.data(), 480);
            if (i % 50 == 49)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }

    // A whole user turn: quiet, half a second of speech, quiet until it ends.
    void speakTurn()
    {
        frames(20, kQuiet);
        frames(25, kLoud);
        frames(30, kQuiet);
    }

    void script(const QJsonObject& patch)
    {
        QNetworkRequest request(server.url(QStringLiteral("/__dev/realtime")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        ASSERT_EQ(awaitReply(nam.post(request, QJsonDocument(patch).toJson())).status, 200);
    }

    QJsonObject record()
    {
        return awaitReply(nam.get(QNetworkRequest(server.url(QStringLiteral("/__dev/realtime"))))).json();
    }

    // The client messages the server received, in order.
    std::vector<QJsonObject> messages()
    {
        std::vector<QJsonObject> found;
        for (const QJsonValue& value : record()[QStringLiteral("messages")].toArray())
            found.push_back(value.toObject());
        return found;
    }

    static QString typeOf(const QJsonObject& message) { return message[QStringLiteral("type")].toString(); }

    std::vector<QJsonObject> messagesOf(const QString& type)
    {
        std::vector<QJsonObject> found;
        for (const QJsonObject& message : messages())
            if (typeOf(message) == type)
                found.push_back(message);
        return found;
    }

    bool waitForMessages(const QString& type, std::size_t count)
    {
        return waitUntil([&] { return messagesOf(type).size() >= count; });
    }

    // Lets the fake player finish everything it was given.
    void playToEnd()
    {
        qint64 total = 0;
        for (const auto& chunk : devices.scheduled)
            total += qint64(chunk.size());
        devices.played = total + 24000 * 60;
    }

    DevServer server;
    TempHome home;
    AskAIStore store {home.file(QStringLiteral("ask-ai.json"))};
    QDateTime clock = QDateTime::currentDateTimeUtc();
    TalkAIDevices devices;
    FakeHotKey* hotKey = nullptr;
    FakeTalkPanel* panel = nullptr;
    std::optional<QString> copied;
    QString voiceUnavailable;  // the voice module loaded
    bool hasMicrophone = true;
    MicrophoneAccess::State microphone = MicrophoneAccess::State::authorized;
    bool microphoneGranted = true;
    int microphoneSettingsOpened = 0;
    bool captureAllowed = true;
    // What a shared screen's turn captures: a fixed picture, or the real screen where a test says so.
    std::function<QCoro::Task<AskAIImage>(int maxPixelSize)> captureScreen = [](int) { return picture(); };
    int settingsOpened = 0;
    QNetworkAccessManager nam;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<TalkAIController> controller;
};
