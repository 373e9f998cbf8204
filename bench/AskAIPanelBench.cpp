// Drives the real Ask AI panel (its window, content and conversation) on the
// offscreen platform and reports three figures:
//   - the processor time of an open, idle panel over 10 s with a finished answer;
//   - for a 5 MB answer streamed at a local server's pace (2,000 chunks a second), the time
//     from its last chunk to the panel being idle (no layout or paint of the
//     transcript for 500 ms);
//   - the worst delay from a key press (posted from another thread, as the
//     window system delivers it) to the prompt's paint while that answer
//     streams and until the panel shows all of it;
//   - how many samples of the transcript's viewport, taken every 50 ms while
//     the answer streams, showed nothing but the background although the
//     answer had text there (blank frames);
//   - the processor time the UI thread itself spent per second of the stream
//     (time other processes take from it is not counted, so the figure holds
//     on a busy machine too);
//   - the idle share again, with the long answer open.
// With VORN_BENCH_BUSY set, a busy loop runs on every core but one while the
// answer streams, as other work on the machine would.
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/ChatStreaming.h"
#include "AskAI/Views/AskAIInputView.h"
#include "AskAI/Views/AskAIPanelView.h"
#include "AskAI/Views/AskAIPanelWindow.h"
#include "AskAI/PacedChatStream.h"
#include "Shared/ThreadTime.h"
#include "Support/BlankImage.h"
#include "Support/BusyCores.h"
#include "Support/Typist.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QStringList>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <functional>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The last time anything of the transcript was laid out or painted (the
// prompt, which the keys keep busy, does not count).
class Activity : public QObject {
public:
    explicit Activity(QWidget& transcript) : area(transcript) { qApp->installEventFilter(this); }
    Clock::time_point last = Clock::now();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if ((type == QEvent::LayoutRequest || type == QEvent::Paint || type == QEvent::UpdateRequest) &&
            watched->isWidgetType() && (watched == &area || area.isAncestorOf(static_cast<QWidget*>(watched))))
            last = Clock::now();
        return false;
    }

private:
    QWidget& area;
};

// Key presses posted from another thread every 100 ms; each one's delay to
// the prompt's next paint after the press was handled.
class Keystrokes : public QObject {
public:
    explicit Keystrokes(AskAIInputView& field)
        : prompt(field), typist(field, 100ms, [this] {
              std::lock_guard lock(mutex);
              posted.push_back(Clock::now());
          })
    {
        prompt.installEventFilter(this);
        prompt.viewport()->installEventFilter(this);
    }
    void stop() { typist.stop(); }
    std::vector<double> delays;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &prompt && event->type() == QEvent::KeyPress) {
            std::lock_guard lock(mutex);
            if (!posted.empty()) {
                handled.push_back(posted.front());
                posted.pop_front();
            }
        } else if (watched == prompt.viewport() && event->type() == QEvent::Paint) {
            const auto now = Clock::now();
            for (const auto& at : handled)
                delays.push_back(std::chrono::duration<double, std::milli>(now - at).count());
            handled.clear();
        }
        return false;
    }

private:
    AskAIInputView& prompt;
    std::mutex mutex;
    std::deque<Clock::time_point> posted;
    std::vector<Clock::time_point> handled;
    // Last: it posts until it is destroyed, into what is above.
    Typist typist;
};

// Samples what the window system was last given of the transcript's viewport
// (the window's backing store, as the screen shows it) while the answer
// streams; a sample showing one colour only, or far less ink than the
// samples usually show, is blank.
class BlankFrames : public QObject {
public:
    BlankFrames(QWidget& viewport, std::function<bool()> hasText) : port(viewport), hasText(std::move(hasText))
    {
        connect(&sampling, &QTimer::timeout, this, &BlankFrames::sample);
        sampling.start(50);
    }
    void stop() { sampling.stop(); }
    BlankSamples tally;
    double milliseconds = 0;  // the UI thread's processor time the samples took

private:
    void sample()
    {
        if (!hasText())
            return;
        const ThreadTime work;
        const QPoint at = port.mapTo(port.window(), QPoint(0, 0));
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(port.window()->winId(), at.x(), at.y(), port.width(), port.height())
                                 .toImage();
        tally.add(image);
        milliseconds += work.elapsedMilliseconds();
    }

    QWidget& port;
    std::function<bool()> hasText;
    QTimer sampling;
};

// Runs the event loop for a while, sleeping while nothing happens.
void runFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

void waitForAnswer(AskAIController& controller)
{
    while (controller.conversation().isStreaming())
        runFor(10ms);
}

// A local server's pace: token-sized chunks, 2,000 a second (about 48 KB/s) unless given.
constexpr int kChunksPerSecond = 2000;

void ask(AskAIController& controller, const QString& answer, std::shared_ptr<PacedChatStream> stream = {})
{
    if (!stream)
        stream = std::make_shared<PacedChatStream>(answer, kChunksPerSecond);
    controller.conversation().send(QStringLiteral("Question"), {}, std::nullopt, {}, stream, nullptr);
}

// The bounds the figures are held to.
constexpr double kWorstKeyMs = 50;
constexpr double kShownWithinMs = 1000;

// The UI thread's share of a core a stream may take: 40 % at a local
// server's pace (1,000 chunks a second and more), 5 % at a fast local
// model's (about 85); none in between.
double uiShareTarget(int chunksPerSecond)
{
    if (chunksPerSecond >= 1000)
        return 40;
    return chunksPerSecond <= 100 ? 5 : 100;
}

// The targets missed, named at the end; the exit status is 1 when there are any.
class Targets {
public:
    void check(bool met, const char* what)
    {
        if (!met)
            missed << QString::fromUtf8(what);
    }
    int report() const
    {
        if (missed.isEmpty())
            return 0;
        std::printf("targets missed: %s\n", qPrintable(missed.join(QStringLiteral(", "))));
        return 1;
    }

private:
    QStringList missed;
};

double idleShareOver(std::chrono::seconds span)
{
    const double start = processSeconds();
    runFor(span);
    return (processSeconds() - start) / double(span.count()) * 100.0;
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    QTemporaryDir home;
    AskAIStore store(home.filePath(QStringLiteral("ask-ai.json")));
    store.update([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.defaultModel = QStringLiteral("echo");
    });
    AskAIController controller(store);
    AskAIPanelWindow panel(controller);
    panel.setAnimatesFades(false);
    panel.show(false);
    controller.conversation().begin(AskAIProfile{QStringLiteral("echo"), QString(), false, false, {}}, std::nullopt,
                                    PromptContext());

    // 1. A short answer, then the panel left open.
    ask(controller, QStringLiteral("A short answer of **one** line."));
    waitForAnswer(controller);
    runFor(1s);
    Targets targets;
    const double idleShort = idleShareOver(10s);
    std::printf("idle open panel with a short answer: %.3f %% of a core over 10 s (target under 1 %%)\n", idleShort);
    targets.check(idleShort < 1.0, "idle with a short answer");

    // 2. and 3. A 5 MB answer while the user types.
    // The size in megabytes may be given as the first argument (5 by default),
    // the pace in chunks of 24 characters a second as the second.
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int chunksPerSecond = argc > 2 ? std::atoi(argv[2]) : kChunksPerSecond;
    const QString big = PacedChatStream::answerOf(qsizetype(megabytes * 1024 * 1024));
    auto stream = std::make_shared<PacedChatStream>(big, chunksPerSecond);
    Activity activity(*panel.content()->transcriptArea());
    Keystrokes keys(*panel.content()->promptField());
    // Once the answer has more than a viewport of text, the viewport should show some.
    BlankFrames frames(*panel.content()->transcriptArea()->viewport(), [&] {
        const auto& turns = controller.conversation().turns();
        return !turns.isEmpty() && turns.last().answer.size() >= 2000;
    });
    std::optional<BusyCores> busy;
    if (qEnvironmentVariableIsSet("VORN_BENCH_BUSY"))
        busy.emplace();
    const std::size_t busyLoops = busy ? busy->count() : 0;
    const auto started = Clock::now();
    const ThreadTime uiThread;
    ask(controller, big, stream);
    waitForAnswer(controller);
    // Less what the bench's own samples of the transcript took.
    const double uiMilliseconds = uiThread.elapsedMilliseconds() - frames.milliseconds;
    frames.stop();
    const auto streamed = Clock::now();
    // The keys go on until the whole answer is shown.
    while (Clock::now() - activity.last < 500ms)
        runFor(20ms);
    keys.stop();
    busy.reset();
    const double toIdle = std::chrono::duration<double, std::milli>(activity.last - stream->lastChunk()).count();
    std::vector<double> delays = keys.delays;
    std::sort(delays.begin(), delays.end());
    std::printf("%.1f MB answer (%lld characters) at %d chunks a second (%.0f KB/s): streamed in %.2f s; "
                "last chunk to idle panel %.1f ms (target under %.0f ms)\n",
                megabytes, static_cast<long long>(big.size()), chunksPerSecond, chunksPerSecond * 24 / 1000.0,
                std::chrono::duration<double>(streamed - started).count(), toIdle, kShownWithinMs);
    targets.check(toIdle < kShownWithinMs, "last chunk to idle panel");
    if (!delays.empty())
        std::printf("keystroke to paint until it is all shown: %zu keys, median %.1f ms, worst %.1f ms (target under %.0f ms)\n",
                    delays.size(), delays[delays.size() / 2], delays.back(), kWorstKeyMs);
    targets.check(!delays.empty() && delays.back() < kWorstKeyMs, "worst key");
    const double streamSeconds = std::chrono::duration<double>(streamed - started).count();
    const double uiShare = uiMilliseconds / 10.0 / streamSeconds;
    const double uiTarget = uiShareTarget(chunksPerSecond);
    std::printf("UI thread's own processor time while streaming: %.2f s in %.2f s, %.1f %% of a core "
                "(target at most 40 %% at 48 KB/s, 5 %% at 2 KB/s) with %zu busy loops beside it; "
                "the bench's own samples took %.2f s more\n",
                uiMilliseconds / 1000.0, streamSeconds, uiShare, busyLoops, frames.milliseconds / 1000.0);
    targets.check(uiShare <= uiTarget, "UI thread's processor time");
    std::printf("blank transcript samples while streaming: %d of %d (target 0)\n", frames.tally.blanks(), frames.tally.samples());
    targets.check(frames.tally.blanks() == 0, "blank samples");
    const bool whole = controller.conversation().turns().last().answer.size() == big.size();
    std::printf("answer shown: %s\n", whole ? "whole" : "INCOMPLETE");
    targets.check(whole, "whole answer");
    // 4. The panel left open with the long answer.
    runFor(1s);
    const double idleLong = idleShareOver(10s);
    std::printf("idle open panel after the long answer: %.3f %% of a core over 10 s (target under 1 %%)\n", idleLong);
    targets.check(idleLong < 1.0, "idle with the long answer");
    return targets.report();
}
