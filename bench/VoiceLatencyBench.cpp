// End-to-end latency of the voice paths inside the application, over a real
// loopback WebSocket: a microphone buffer handed to the tap on an audio
// thread until its frame has been sent (base64 in JSON), and a reply audio
// delta sent by the server until it reaches the player.
#include "AskAI/RealtimeVoiceClient.h"
#include "AskAI/VoiceAudioEngine.h"
#include "AskAI/VoiceStack/SpeexSampleRateConverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

QElapsedTimer clock_;

// Devices whose tap the bench feeds from its own thread and whose player notes when audio arrives.
class BenchBackend : public VoiceAudioBackend {
public:
    TapBlock tap;
    std::vector<qint64> scheduledAt;
    void enableVoiceProcessing() override {}
    InputFormat inputFormat() const override { return {48000, 1}; }
    void connectGraph(InputFormat) override {}
    void installTap(InputFormat, TapBlock block) override { tap = std::move(block); }
    void removeTap() override { tap = nullptr; }
    std::unique_ptr<SampleRateConverter> makeConverter(double inputRate, int outputRate) const override
    {
        return SpeexSampleRateConverter::create(inputRate, outputRate);
    }
    void startEngine() override {}
    void stopEngine() override {}
    void schedule(std::vector<float>) override { scheduledAt.push_back(clock_.nsecsElapsed()); }
    void play() override {}
    void stopPlayer() override {}
    std::optional<qint64> playerSampleTime() const override { return 0; }
    double speed() const override { return 1.0; }
    void setSpeed(double) override {}
    void setInputMuted(bool) override {}
    double uptime() const override { return double(clock_.nsecsElapsed()) / 1e9; }
};

void report(const char* what, std::vector<qint64> nanos)
{
    std::sort(nanos.begin(), nanos.end());
    const auto at = [&](double q) { return double(nanos[std::size_t(q * double(nanos.size() - 1))]) / 1000.0; };
    std::printf("%-34s n=%zu  median %.0f us  p95 %.0f us  max %.0f us\n", what, nanos.size(), at(0.5), at(0.95),
                at(1.0));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    clock_.start();
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost);
    QWebSocket* peer = nullptr;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] { peer = server.nextPendingConnection(); });

    QUrl url(QStringLiteral("ws://127.0.0.1/v1/realtime"));
    url.setPort(server.serverPort());
    RealtimeVoiceClient client(url, std::nullopt);
    client.connect();
    while (!peer || peer->state() != QAbstractSocket::ConnectedState)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

    auto devices = std::make_unique<BenchBackend>();
    BenchBackend* backend = devices.get();
    VoiceAudioEngine engine(std::move(devices));
    engine.start();

    // Microphone: every buffer's captured moment until its frame went out.
    constexpr int kBuffers = 1000;
    std::vector<qint64> capturedAt(kBuffers), sentLatency;
    int frame = 0;
    engine.onFrame = [&](const QByteArray& pcm, double) {
        client.send({{QStringLiteral("type"), QStringLiteral("input_audio_buffer.append")},
                     {QStringLiteral("audio"), QString::fromLatin1(pcm.toBase64())}});
        // Frame k is completed by the buffer that brings the converted total past (k + 1) x 480 samples.
        const int buffer = ((frame + 1) * 480 + 511) / 512 - 1;
        if (buffer < kBuffers)
            sentLatency.push_back(clock_.nsecsElapsed() - capturedAt[std::size_t(buffer)]);
        ++frame;
    };
    std::thread audio([&] {
        std::vector<float> buffer(1024, 0.1f);
        for (int i = 0; i < kBuffers; ++i) {
            capturedAt[std::size_t(i)] = clock_.nsecsElapsed();
            backend->tap(buffer.data(), 1024);
            std::this_thread::sleep_for(std::chrono::microseconds(21333));  // a 1024-frame buffer at 48 kHz
        }
    });
    while (frame < kBuffers)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    audio.join();
    report("captured frame -> WebSocket send", sentLatency);

    // Replies: a 100 ms delta every 100 ms from the server, until it reaches the player.
    std::vector<qint64> sentAt;
    client.onEvent = [&](std::optional<RealtimeVoiceEvent> event) {
        if (event)
            if (const auto* audioDelta = std::get_if<RealtimeVoiceEvent::Audio>(&event->payload))
                engine.enqueue(audioDelta->pcm);
    };
    const QByteArray delta = QByteArray(4800, '\x10').toBase64();
    const QString message = QString::fromUtf8(QJsonDocument(QJsonObject {
        {QStringLiteral("type"), QStringLiteral("response.output_audio.delta")},
        {QStringLiteral("item_id"), QStringLiteral("item")},
        {QStringLiteral("delta"), QString::fromLatin1(delta)}}).toJson(QJsonDocument::Compact));
    engine.setStartBufferSamples(ReplyPacing::kSmallestStartBuffer);
    for (int i = 0; i < 300; ++i) {
        sentAt.push_back(clock_.nsecsElapsed());
        peer->sendTextMessage(message);
        const qint64 until = clock_.nsecsElapsed() + 20'000'000;
        while (clock_.nsecsElapsed() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<qint64> playLatency;
    for (std::size_t i = 0; i < std::min(sentAt.size(), backend->scheduledAt.size()); ++i)
        playLatency.push_back(backend->scheduledAt[i] - sentAt[i]);
    report("audio delta sent -> player", playLatency);
    client.close();
    return 0;
}
