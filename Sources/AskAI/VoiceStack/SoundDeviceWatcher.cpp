/*
 * Listens to the PulseAudio server on its own mainloop thread and turns its events into one
 * delayed signal on the object's thread. Once the context is ready it subscribes and asks for the
 * defaults; a server event asks again, and only a differing answer counts as a change, while added
 * or removed devices count directly. Both ways end in noteChange, which restarts the burst timer.
 * The default names and the flags around them are shared between the two threads under m_lock.
 */
#include "AskAI/VoiceStack/SoundDeviceWatcher.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <chrono>

namespace {

// Counted from the last change, since each one restarts the timer: changes at 0, 100 and 200 ms
// give one signal at about 350 ms.
constexpr int kBurstMs = 150;
// A local server answers within milliseconds; a stuck one is not waited for longer than this.
constexpr int kFirstAnswerMs = 500;

// Plain change events are left out, as they also come for things like a volume adjustment, which
// needs no move to another device.
bool isDeviceChange(pa_subscription_event_type_t event)
{
    const int facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    const bool device = facility == PA_SUBSCRIPTION_EVENT_SOURCE || facility == PA_SUBSCRIPTION_EVENT_SINK;
    return device && (type == PA_SUBSCRIPTION_EVENT_NEW || type == PA_SUBSCRIPTION_EVENT_REMOVE);
}

bool isDefaultsChange(pa_subscription_event_type_t event)
{
    return (event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER;
}

}

SoundDeviceWatcher::SoundDeviceWatcher(QObject* parent, bool awaitDefaults)
    : QObject(parent)
{
    m_burst.setSingleShot(true);
    m_burst.setInterval(kBurstMs);
    connect(&m_burst, &QTimer::timeout, this, &SoundDeviceWatcher::changed);

    // Any early return from here on leaves a watcher that stays silent; the destructor copes with
    // a missing loop or context.
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Vorn voice devices");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, &SoundDeviceWatcher::contextChanged, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context*, pa_subscription_event_type_t event, uint32_t, void* watcher) {
            auto* self = static_cast<SoundDeviceWatcher*>(watcher);
            if (isDefaultsChange(event))
                self->askServerInfo(true);  // told once the new defaults are known
            else if (isDeviceChange(event))
                self->noteChange();
        },
        this);
    // Without a server the connection fails at once rather than being retried.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0 || !awaitDefaults)
        return;
    // The first devices are chosen right after this: wait briefly for the
    // defaults, or until the server has turned out to be unreachable.
    std::unique_lock lock(m_lock);
    // The condition is tested before sleeping, so an answer that arrived before the lock was taken
    // is not missed. After a timeout the names stay empty until the server answers.
    m_answered.wait_for(lock, std::chrono::milliseconds(kFirstAnswerMs),
                        [this] { return m_knowsDefaults || m_unreachable; });
}

QByteArray SoundDeviceWatcher::defaultInput() const
{
    const std::lock_guard lock(m_lock);
    return m_defaultInput;
}

QByteArray SoundDeviceWatcher::defaultOutput() const
{
    const std::lock_guard lock(m_lock);
    return m_defaultOutput;
}

SoundDeviceWatcher::~SoundDeviceWatcher()
{
    // Stopping joins the mainloop thread, so no callback from it can reach the object during the
    // teardown below. The context goes before the loop, whose API it uses.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void SoundDeviceWatcher::contextChanged(pa_context* context, void* watcher)
{
    auto* self = static_cast<SoundDeviceWatcher*>(watcher);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        const std::lock_guard lock(self->m_lock);
        self->m_unreachable = true;
        self->m_answered.notify_all();
        return;
    }
    if (state != PA_CONTEXT_READY)
        return;
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                             | PA_SUBSCRIPTION_MASK_SERVER);
    // Subscribing comes before the first query, so a change of defaults in between still raises an
    // event. Dropping the operation reference does not cancel the request.
    if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr))
        pa_operation_unref(operation);
    self->askServerInfo(false);
}

// On the sound server's thread, like every callback here.
void SoundDeviceWatcher::askServerInfo(bool thenTell)
{
    {
        const std::lock_guard lock(m_lock);
        // A wish to tell that is still waiting for its answer must survive a query made without
        // one.
        m_tellAfterInfo = m_tellAfterInfo || thenTell;
    }
    if (pa_operation* operation = pa_context_get_server_info(m_context, &SoundDeviceWatcher::serverInfo, this))
        pa_operation_unref(operation);
}

void SoundDeviceWatcher::serverInfo(pa_context*, const pa_server_info* info, void* watcher)
{
    auto* self = static_cast<SoundDeviceWatcher*>(watcher);
    bool tell = false;
    {
        const std::lock_guard lock(self->m_lock);
        const QByteArray input = info && info->default_source_name ? QByteArray(info->default_source_name) : QByteArray();
        const QByteArray output = info && info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
        // The first answer only sets the starting point and is not told as a change. A null info
        // gives empty names but still counts as an answer, which ends the constructor's wait.
        tell = self->m_tellAfterInfo && self->m_knowsDefaults
               && (input != self->m_defaultInput || output != self->m_defaultOutput);
        self->m_defaultInput = input;
        self->m_defaultOutput = output;
        self->m_knowsDefaults = true;
        self->m_tellAfterInfo = false;
        self->m_answered.notify_all();
    }
    if (tell)
        self->noteChange();
}

void SoundDeviceWatcher::noteChange()
{
    // Called on the sound server's thread: the burst timer lives on ours.
    QMetaObject::invokeMethod(this, [this] { m_burst.start(); }, Qt::QueuedConnection);
}
