/*
 * Runs the microphone and the speakers on one audio thread. The public methods hand device work to
 * Devices as blocking queued calls, so it is done when they return; they must not be called from
 * the audio thread itself, which would wait for itself. Captured audio goes through echo
 * cancellation and the residual gate to the tap, while the sink pulls the reply from a shared
 * ReplyStream whose rendered samples also become the echo reference. connectGraph() has to pick
 * devices and format before startEngine() opens them. Lost devices and changes to the device list
 * both end in onConfigurationChange.
 */
#include "AskAI/VoiceStack/QtVoiceAudioBackend.h"

#include "AskAI/VoiceAudioError.h"
#include "AskAI/VoiceStack/EchoReference.h"
#include "AskAI/VoiceStack/ReplyStream.h"
#include "AskAI/VoiceStack/ResidualEchoGate.h"
#include "AskAI/VoiceStack/SoundDeviceWatcher.h"
#include "AskAI/VoiceStack/SpeexSampleRateConverter.h"
#include "AskAI/VoiceStack/VoiceProcessor.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCaptureRate = 48000;
constexpr int kSinkBufferMs = 100;
constexpr int kSourceBufferMs = 20;
// From a reply sample reaching the canceller to its echo reaching the tap, at
// the least: the reference leads the sink's clock, give or take what it may
// stray from it, and the microphone hears no sooner than the clock plays (over
// a loop, at once; a sound card adds its own buffer). The canceller's filter
// covers an echo that comes later than this, never one that comes sooner.
constexpr int kCaptureDelayMs = EchoReference::kLeadMs - EchoReference::kDriftMs;

// The microphone as mono float at 48 kHz where the device offers it, else in its own format.
QAudioFormat captureFormat(const QAudioDevice& device)
{
    // The fallback may have any rate, channel count and sample type; firstChannel() and the rate
    // passed along with the samples take care of that.
    QAudioFormat wanted;
    wanted.setSampleRate(kCaptureRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Float);
    if (device.isFormatSupported(wanted))
        return wanted;
    return device.preferredFormat();
}

// The device of this name, else the one the multimedia layer took as the default.
QAudioDevice deviceNamed(const QByteArray& name, const QList<QAudioDevice>& devices, const QAudioDevice& fallback)
{
    // An empty name, or one that is not in the list, ends in the fallback.
    for (const QAudioDevice& device : devices)
        if (!name.isEmpty() && device.id() == name)
            return device;
    return fallback;
}

// One float per frame, so deviceBufferedSamples can turn bytes into samples by dividing by the
// size of a float.
QAudioFormat playbackFormat()
{
    QAudioFormat format;
    format.setSampleRate(ReplyStream::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

// The first channel of interleaved samples of any sample format, as float.
void firstChannel(const QAudioFormat& format, const char* data, int frames, float* out)
{
    // Steps over whole frames and reads only the start of each: with 16-bit stereo a frame is 4
    // bytes, so frame 3 is read at byte 12.
    const int stride = format.bytesPerFrame();
    for (int i = 0; i < frames; ++i)
        out[i] = format.normalizedSampleValue(data + qsizetype(i) * stride);
}

}

// The devices themselves, owned by the audio thread: the microphone's stream
// runs through voice processing into the tap, the reply stream feeds the sink.
class QtVoiceAudioBackend::Devices : public QObject {
    Q_OBJECT
public:
    // Set by connectGraph() while the devices are closed. captured() splits the running stream by
    // inputFormat, so it must not change under an open source.
    QAudioDevice input;
    QAudioFormat inputFormat;
    QAudioDevice output;
    std::shared_ptr<VoiceProcessor> processor;
    std::shared_ptr<ReplyStream> reply;
    TapBlock tap;

    // Returns an empty string on success. Failures come back as text because this runs on the
    // audio thread, and startEngine() throws them on the caller's.
    QString open()
    {
        close();
        source = new QAudioSource(input, inputFormat, this);
        // bytesForDuration takes microseconds, hence the 1000. For mono float at 48 kHz, 20 ms is
        // 960 frames or 3840 bytes.
        source->setBufferSize(inputFormat.bytesForDuration(kSourceBufferMs * 1000));
        sourceIO = source->start();
        if (!sourceIO || source->error() != QAudio::NoError)
            return fail(QStringLiteral("The microphone could not be opened."));
        connect(sourceIO, &QIODevice::readyRead, this, &Devices::captured);
        connect(source, &QAudioSource::stateChanged, this, &Devices::watch);

        sink = new QAudioSink(output, playbackFormat(), this);
        sink->setBufferSize(playbackFormat().bytesForDuration(kSinkBufferMs * 1000));
        // The part of the buffer that is filled but not yet taken by the device: 9600 bytes with
        // 3600 free leave 6000 bytes, or 1500 samples.
        reply->deviceBufferedSamples = [sink = sink] {
            return qint64(sink->bufferSize() - sink->bytesFree()) / qint64(sizeof(float));
        };
        reply->onRender = [this](const float* samples, int count) {
            if (processor)
                farEnd.hand(samples, count);
        };
        // Both callbacks are set and the stream is open before the sink starts to pull from it.
        reply->open(QIODevice::ReadOnly);
        sink->start(reply.get());
        if (sink->error() != QAudio::NoError)
            return fail(QStringLiteral("The speakers could not be opened."));
        connect(sink, &QAudioSink::stateChanged, this, &Devices::watch);
        return {};
    }

    void close()
    {
        if (source) {
            // Disconnected before stopping, so a deliberate stop is not taken by watch() for a
            // lost device.
            source->disconnect(this);
            source->stop();
            delete source;
        }
        if (sink) {
            sink->disconnect(this);
            sink->stop();
            delete sink;
        }
        source = nullptr;
        sourceIO = nullptr;
        sink = nullptr;
        // A new sink counts its played time from zero, so the reference must also start over.
        farEnd.clear();
        echoGate.clear();
        if (reply) {
            reply->close();
            reply->deviceBufferedSamples = nullptr;
            reply->onRender = nullptr;
        }
    }

signals:
    // A device stopped with an error, for example because it was unplugged.
    void lost();

private:
    QString fail(const QString& message)
    {
        close();
        return message;
    }

    void watch()
    {
        // An underrun only means that a buffer ran empty; the device is still there, so it doesn't
        // count as lost.
        const bool sourceFailed = source && source->error() != QAudio::NoError && source->error() != QAudio::UnderrunError;
        const bool sinkFailed = sink && sink->error() != QAudio::NoError && sink->error() != QAudio::UnderrunError;
        if (sourceFailed || sinkFailed)
            emit lost();
    }

    void captured()
    {
        const int frameBytes = inputFormat.bytesPerFrame();
        if (frameBytes <= 0)
            return;
        // The stream does not always tell how much it holds: read until it is empty.
        for (;;) {
            // Whole frames only, limited by both buffers. For mono float, raw would hold 38400
            // frames but mono holds 4800, so one read asks for at most 19200 bytes.
            const qint64 room = std::min<qint64>(raw.size() / frameBytes, qint64(mono.size())) * frameBytes;
            const qint64 read = sourceIO->read(raw.data(), room);
            // Zero means the stream is empty and a negative value an error; either way the next
            // readyRead goes on.
            if (read <= 0)
                return;
            deliver(int(read / frameBytes));
        }
    }

    void deliver(int frames)
    {
        if (frames <= 0)
            return;
        firstChannel(inputFormat, raw.constData(), frames, mono.data());
        const float* clean = mono.data();
        int count = frames;
        if (processor) {
            // The sink's clock in reply samples since it opened: at 24 kHz, 500000 microseconds
            // are 12000 samples.
            const qint64 played = sink ? sink->processedUSecs() * ReplyStream::kSampleRate / 1000000 : 0;
            // The reference goes in before the capture it belongs to, so the canceller knows the
            // reply before it meets the echo.
            farEnd.release(frames, inputFormat.sampleRate(), played);
            // A fixed 20 ms (40 of lead less 20 of drift), since the reference is kept near the
            // sink's clock.
            processor->setDelayMs(kCaptureDelayMs);
            processed.clear();
            processor->processCapture(mono.data(), frames, processed);
            echoGate.apply(processed.data(), int(processed.size()), inputFormat.sampleRate());
            clean = processed.data();
            // The tap gets as many samples as came out of processing, which need not equal the
            // frames that went in.
            count = int(processed.size());
        }
        // removeTap() clears the tap on this same thread, so it can't vanish between the test and
        // the call.
        if (tap && count > 0)
            tap(clean, count);
    }

    QAudioSource* source = nullptr;
    QIODevice* sourceIO = nullptr;
    QAudioSink* sink = nullptr;
    // Room for 100 ms of the largest frames, so the audio thread never allocates.
    QByteArray raw = QByteArray(kCaptureRate / 10 * 8 * 4, Qt::Uninitialized);
    std::vector<float> mono = std::vector<float>(kCaptureRate / 10);
    std::vector<float> processed = std::vector<float>(kCaptureRate / 10);
    ResidualEchoGate echoGate;
    // Runs only inside release(), which deliver() calls only with a processor, so the pointer
    // isn't tested here.
    EchoReference farEnd{ReplyStream::kSampleRate, [this](const float* samples, int count) {
        processor->analyzeRender(samples, count);
        echoGate.hearFarEnd(samples, count, ReplyStream::kSampleRate);
    }};
};

QtVoiceAudioBackend::QtVoiceAudioBackend()
    : m_devices(new Devices)
    , m_reply(std::make_shared<ReplyStream>())
    , m_deviceWatcher(new SoundDeviceWatcher(this))
{
    m_clock.start();
    m_audioThread.setObjectName(QStringLiteral("voice audio"));
    m_devices->reply = m_reply;
    // Devices was made without a parent, as an object with one can't be moved to another thread.
    // It is deleted when the thread finishes.
    m_devices->moveToThread(&m_audioThread);
    connect(&m_audioThread, &QThread::finished, m_devices, &QObject::deleteLater);
    // Queued onto the backend's thread, because the handler can lead to stopEngine(), whose
    // blocking call would deadlock on the audio thread.
    connect(m_devices, &Devices::lost, this, &QtVoiceAudioBackend::devicesChanged, Qt::QueuedConnection);
    connect(m_deviceWatcher, &SoundDeviceWatcher::changed, this, &QtVoiceAudioBackend::deviceListChanged);
    m_audioThread.start(QThread::TimeCriticalPriority);
}

QtVoiceAudioBackend::~QtVoiceAudioBackend()
{
    // The devices close on their own thread while its event loop still runs; after quit() the
    // blocking call could wait forever.
    stopEngine();
    m_audioThread.quit();
    m_audioThread.wait();
}

void QtVoiceAudioBackend::enableVoiceProcessing()
{
    // A trial only: this processor is thrown away, and connectGraph() makes the real one at the
    // microphone's actual rate.
    if (!VoiceProcessor::create(kCaptureRate, ReplyStream::kSampleRate))
        throw VoiceAudioError(QStringLiteral("Echo cancellation is not available."));
    m_processingWanted = true;
}

QAudioDevice QtVoiceAudioBackend::microphone() const
{
    return deviceNamed(m_deviceWatcher->defaultInput(), QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
}

QAudioDevice QtVoiceAudioBackend::speakers() const
{
    return deviceNamed(m_deviceWatcher->defaultOutput(), QMediaDevices::audioOutputs(),
                       QMediaDevices::defaultAudioOutput());
}

VoiceAudioBackend::InputFormat QtVoiceAudioBackend::inputFormat() const
{
    const QAudioDevice device = microphone();
    // The empty format tells the caller, through usable(), that there is no microphone.
    if (device.isNull())
        return {};
    const QAudioFormat format = captureFormat(device);
    if (!format.isValid())
        return {};
    // Only the first channel is taken, so the tap always sees mono.
    return {double(format.sampleRate()), 1};
}

void QtVoiceAudioBackend::connectGraph(InputFormat input)
{
    const QAudioDevice microphone = this->microphone();
    const QAudioDevice speakers = this->speakers();
    const QAudioFormat format = captureFormat(microphone);
    // The default device is looked up again and may have changed since inputFormat(). A tap made
    // for 48000 would misread a microphone at 44100, so another rate is refused.
    if (microphone.isNull() || !format.isValid() || format.sampleRate() != int(input.sampleRate))
        throw VoiceAudioError::unsupportedFormat();
    if (speakers.isNull() || !speakers.isFormatSupported(playbackFormat()))
        throw VoiceAudioError(QStringLiteral("The speakers can't play the reply's audio format."));
    std::shared_ptr<VoiceProcessor> processor;
    if (m_processingWanted) {
        processor = VoiceProcessor::create(format.sampleRate(), ReplyStream::kSampleRate);
        if (!processor)
            throw VoiceAudioError(QStringLiteral("Echo cancellation is not available for this microphone."));
        // A new processor knows nothing of an earlier mute, so it is applied again after each
        // device change.
        processor->setMuted(m_muted);
    }
    // Shared with the audio thread: this side keeps it for setMuted(), and it is null when no
    // processing was asked for.
    m_processor = processor;
    QMetaObject::invokeMethod(m_devices, [this, microphone, format, speakers, processor] {
        m_devices->input = microphone;
        m_devices->inputFormat = format;
        m_devices->output = speakers;
        m_devices->processor = processor;
    }, Qt::BlockingQueuedConnection);
}

void QtVoiceAudioBackend::installTap(InputFormat, TapBlock block)
{
    QMetaObject::invokeMethod(m_devices, [this, block = std::move(block)] { m_devices->tap = block; },
                              Qt::BlockingQueuedConnection);
}

void QtVoiceAudioBackend::removeTap()
{
    // Once this returns, no delivery is still inside the old tap and none will enter it.
    QMetaObject::invokeMethod(m_devices, [this] { m_devices->tap = nullptr; }, Qt::BlockingQueuedConnection);
}

std::unique_ptr<SampleRateConverter> QtVoiceAudioBackend::makeConverter(double inputRate, int outputRate) const
{
    return SpeexSampleRateConverter::create(inputRate, outputRate);
}

void QtVoiceAudioBackend::startEngine()
{
    QString error;
    // The error can be captured by reference because the call blocks until open() has written it.
    QMetaObject::invokeMethod(m_devices, [this, &error] { error = m_devices->open(); }, Qt::BlockingQueuedConnection);
    if (!error.isEmpty())
        throw VoiceAudioError(error);
    // Set only after a successful open, so a loss reported by devices that failed to start is
    // ignored.
    m_running = true;
}

void QtVoiceAudioBackend::stopEngine()
{
    // Cleared first, so a loss still waiting in the queue finds the engine stopped and is dropped.
    // Stopping twice does no harm, as close() skips devices that are gone.
    m_running = false;
    if (m_audioThread.isRunning())
        QMetaObject::invokeMethod(m_devices, [this] { m_devices->close(); }, Qt::BlockingQueuedConnection);
}

// Playback calls go straight to the shared stream and don't wait for the audio thread's event
// loop.
void QtVoiceAudioBackend::schedule(std::vector<float> samples)
{
    m_reply->schedule(std::move(samples));
}

void QtVoiceAudioBackend::play()
{
    m_reply->play();
}

void QtVoiceAudioBackend::stopPlayer()
{
    m_reply->stop();
}

std::optional<qint64> QtVoiceAudioBackend::playerSampleTime() const
{
    return m_reply->playedSamples();
}

double QtVoiceAudioBackend::speed() const
{
    return m_reply->speed();
}

void QtVoiceAudioBackend::setSpeed(double speed)
{
    m_reply->setSpeed(speed);
}

void QtVoiceAudioBackend::setInputMuted(bool muted)
{
    // Remembered even without a processor, for the one connectGraph() makes later.
    m_muted = muted;
    if (m_processor)
        m_processor->setMuted(muted);
}

double QtVoiceAudioBackend::uptime() const
{
    return double(m_clock.nsecsElapsed()) / 1e9;
}

void QtVoiceAudioBackend::devicesChanged()
{
    // Only a running engine reacts to a lost device, whereas deviceListChanged() also acts on a
    // stopped one.
    if (m_running && onConfigurationChange)
        onConfigurationChange();
}

void QtVoiceAudioBackend::deviceListChanged()
{
    // Also after a restart that found no microphone: one plugged in later is used.
    if (onConfigurationChange)
        onConfigurationChange();
}

#include "QtVoiceAudioBackend.moc"
