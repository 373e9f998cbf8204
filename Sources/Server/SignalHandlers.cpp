#include "Server/SignalHandlers.h"

#include "Shared/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <future>
#include <utility>

namespace {

constexpr std::array<int, 4> kSignals {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// How long the exit hook on another thread waits for the main thread to reap:
// a little more than the reaping limit, so a stuck main thread cannot hang exit.
constexpr auto kHopLimit = std::chrono::seconds(7);

int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    (void)::write(g_pipe[1], &byte, 1);
    errno = saved;
}

extern "C" void atexitTrampoline()
{
    SignalHandlers::shared().runReap();
}

void openPipe()
{
    if (g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("Vorn: could not create the signal pipe");
}

}

SignalHandlers& SignalHandlers::shared()
{
    static SignalHandlers* instance = new SignalHandlers;  // lives until the process ends
    return *instance;
}

SignalHandlers::SignalHandlers()
    : m_exit([](int status) { QCoreApplication::exit(status); })
{
}

void SignalHandlers::listen()
{
    if (m_notifier)
        return;
    m_mainThread = std::this_thread::get_id();
    openPipe();
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalHandlers::onSignalReady);
    for (const int number : kSignals) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

void SignalHandlers::install(Reap reap, Quit quit)
{
    m_reap = std::move(reap);
    m_quit = std::move(quit);
    listen();
    if (!m_atexitRegistered) {
        m_atexitRegistered = true;
        std::atexit(atexitTrampoline);
    }
}

void SignalHandlers::onSignalReady()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        handle(byte);
}

void SignalHandlers::handle(int number)
{
    // A logout sends SIGHUP right after SIGTERM: a further signal leaves the
    // quit under way to finish within its bounds.
    if (std::exchange(m_quitting, true)) {
        qCInfo(lcServer).noquote() << "Vorn: received signal" << number << "while quitting";
        return;
    }
    // SIGQUIT asks to leave now: the server is still reaped, edits are not waited for.
    const bool saveEdits = number != SIGQUIT;
    qCInfo(lcServer).noquote() << "Vorn: received signal" << number
                               << (saveEdits ? "- saving edits and stopping the server" : "- stopping the server");
    if (m_quit) {
        m_quit(128 + number, saveEdits);
        return;
    }
    if (m_reap)
        m_reap();
    m_exit(128 + number);
}

void SignalHandlers::runReap()
{
    if (!m_reap)
        return;
    if (std::this_thread::get_id() == m_mainThread) {
        m_reap();
        return;
    }
    // The supervisor lives on the main thread: hop there, but never wait for ever.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(app, [this, done] { if (m_reap) m_reap(); done->set_value(); }, Qt::QueuedConnection);
    finished.wait_for(kHopLimit);
}
