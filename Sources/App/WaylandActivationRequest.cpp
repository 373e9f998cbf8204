/*
 * Fetches an xdg_activation_v1 token in two exchanges with the compositor: the first learns
 * whether it offers the protocol, the second commits a token request and waits for its answer.
 * request() runs ask() on a pool thread, where dispatchUntil() pumps events and the listeners
 * write what arrives into the Grant's Exchange. The Grant then returns to the context's thread, so
 * the two threads use it one after the other and need no lock.
 */
#include "App/WaylandActivationRequest.h"

#include "Shared/Log.h"
#include "Shared/PendingActivation.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QFuture>
#include <QGuiApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// The listeners hold this struct's address as their data pointer, so it must not move while the
// connection lives; the heap-allocated Grant sees to that.
struct Exchange {
    xdg_activation_v1* activation = nullptr;
    bool synced = false;
    bool answered = false;
    QString token;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* exchange = static_cast<Exchange*>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !exchange->activation)
        exchange->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

// Empty, but it must exist: libwayland aborts when an event arrives for a null listener entry.
void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener {global, globalRemove};

void synced(void* data, wl_callback* callback, uint32_t)
{
    static_cast<Exchange*>(data)->synced = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener syncListener {synced};

void tokenDone(void* data, xdg_activation_token_v1*, const char* token)
{
    auto* exchange = static_cast<Exchange*>(data);
    exchange->token = QString::fromUtf8(token);
    exchange->answered = true;
}

const xdg_activation_token_v1_listener tokenListener {tokenDone};

// Reads and handles the compositor's events until `reached` holds or the
// deadline passes; never blocks past it.
template <typename Reached>
bool dispatchUntil(wl_display* display, Reached reached, Clock::time_point deadline)
{
    while (!reached()) {
        // A read can only be prepared once the queue is empty, so events already queued are
        // handled first. Each successful prepare must be matched by a read or a cancel.
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        // The events just handled may have brought the answer; polling now could wait for data
        // that never comes.
        if (reached()) {
            wl_display_cancel_read(display);
            return true;
        }
        // Requests are only buffered until flushed; without this the compositor might never see
        // what the loop waits for.
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting {wl_display_get_fd(display), POLLIN, 0};
        const int ready = left > 0 ? ::poll(&waiting, 1, int(left)) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display);
            // The time left is worked out again from the fixed deadline, so repeated signals
            // cannot lengthen the wait.
            if (ready < 0 && errno == EINTR)
                continue;
            return false;
        }
        if (wl_display_read_events(display) != 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

}

// The connection that asked keeps the token alive: the compositor may drop a
// token once the object it came on is gone, before the window used it.
struct WaylandActivationRequest::Grant {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    Exchange exchange;
    xdg_activation_token_v1* token = nullptr;

    QString value() const;
    // Copes with a Grant that ask() left half filled. Proxies go before the display they belong
    // to, and the flush sends their destroy requests before the connection closes.
    ~Grant()
    {
        if (token)
            xdg_activation_token_v1_destroy(token);
        if (exchange.activation)
            xdg_activation_v1_destroy(exchange.activation);
        if (registry)
            wl_registry_destroy(registry);
        if (display) {
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
    }
};

// Never returns null; after a failure the token is simply empty. Both waits share one deadline:
// with 2000 ms, a first answer after 1500 leaves 500 for the token.
std::shared_ptr<WaylandActivationRequest::Grant> WaylandActivationRequest::ask(const QString& appID,
                                                                              std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    auto grant = std::make_shared<Grant>();
    grant->display = wl_display_connect(nullptr);
    if (!grant->display)
        return grant;
    grant->registry = wl_display_get_registry(grant->display);
    wl_registry_add_listener(grant->registry, &registryListener, &grant->exchange);
    // The compositor answers in order, so once this sync is done every global has been announced,
    // and a null activation means the protocol is not offered.
    wl_callback_add_listener(wl_display_sync(grant->display), &syncListener, &grant->exchange);
    if (!dispatchUntil(grant->display, [&] { return grant->exchange.synced; }, deadline) || !grant->exchange.activation)
        return grant;
    grant->token = xdg_activation_v1_get_activation_token(grant->exchange.activation);
    xdg_activation_token_v1_add_listener(grant->token, &tokenListener, &grant->exchange);
    xdg_activation_token_v1_set_app_id(grant->token, appID.toUtf8().constData());
    xdg_activation_token_v1_commit(grant->token);
    dispatchUntil(grant->display, [&] { return grant->exchange.answered; }, deadline);
    return grant;
}

QString WaylandActivationRequest::Grant::value() const
{
    return exchange.token;
}

void WaylandActivationRequest::request(QObject* context, std::function<void(const QString& token)> done)
{
    // Read here, on the caller's thread, and copied into the task.
    const QString appID = QGuiApplication::desktopFileName();
    QtConcurrent::run([appID] { return ask(appID); })
        .then(context, [done = std::move(done)](const std::shared_ptr<Grant>& grant) {
            const QString token = grant->value();
            if (token.isEmpty())
                qCInfo(lcApp) << "Vorn: the compositor gave no activation token";
            done(token);
            // Kept for as long as a token is worth anything.
            QTimer::singleShot(PendingActivation::lifetime, qApp, [grant] {});
        });
}
