/*
 * Serves start, stop, restart and status commands over a Unix socket. The socket thread polls the
 * listening socket, a wake pipe and the open connections, gathers each request up to its line
 * feed, then decodes it and queues the command to the main thread. There the handler's coroutine
 * fills a shared reply slot, while the socket thread waits on a condition variable with a time
 * limit. The mutex guards that slot and the change of the running flag in stop. Starting makes the
 * folder private before binding; stopping wakes and joins the thread before closing its
 * descriptors.
 */
#include "Server/AppControlServer.h"

#include "Config/PrivateFolder.h"
#include "Server/AppControlHandling.h"
#include "Server/PosixError.h"
#include "Shared/Log.h"
#include "Shared/UnixSocketProbe.h"
#include "Shared/VornError.h"

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

// The most one connection can take per polling round, so a long request cannot keep the others
// from being read.
constexpr size_t kChunkBytes = 4096;
// Tested after a chunk is appended, so the gathered bytes can exceed it by up to one chunk: 65536
// + 4096 at most.
constexpr qsizetype kRequestLimit = 65536;
constexpr int kBacklog = 8;
// Connections read side by side at most; more wait in the listen queue.
constexpr std::size_t kMaxPending = 64;

struct WireCommand {
    AppControlServer::Command command;
    const char* name;
};
// Read in both directions, by commandFromWire and wireName; a new command needs its entry here.
constexpr std::array<WireCommand, 4> kCommands {{
    {AppControlServer::Command::start, "start"},
    {AppControlServer::Command::stop, "stop"},
    {AppControlServer::Command::restart, "restart"},
    {AppControlServer::Command::status, "status"},
}};

// Replies the socket makes on its own, when no handler answered.
AppControlServer::Response ownReply(const QString& status, const QString& message)
{
    return {false, status, QStringLiteral("unknown"), std::nullopt, QStringLiteral("127.0.0.1"), 8000, message};
}

// Resets the caller's variable to -1, so a second call does nothing; acceptLoop also uses the -1
// to find the connections to drop.
void closeFD(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

sockaddr_un socketAddress(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path field must keep its terminating zero byte.
    if (static_cast<size_t>(bytes.size()) >= sizeof(address.sun_path))
        throw PosixError(ENAMETOOLONG);
    // The structure was zeroed and the length check left room, so a zero byte follows the copied
    // path.
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    return address;
}

void sendAll(int fd, const QByteArray& bytes)
{
    // MSG_NOSIGNAL: a client that has gone away must not raise SIGPIPE.
    (void)::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
}

// A JSON string literal, escaped by Qt's own writer.
QByteArray jsonString(const QString& text)
{
    // Qt writes whole documents, so the text is wrapped in an array and the two brackets are cut
    // off again: ["stop"] becomes "stop" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Returns nothing on failure and puts the reason in error, which answer sends back to the client;
// on success error stays untouched.
std::optional<QString> decodeCommandText(const QByteArray& request, QString& error)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(request, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        error = QStringLiteral("expected a JSON object");
        return std::nullopt;
    }
    const QJsonValue command = document.object().value(QStringLiteral("command"));
    if (!command.isString()) {
        error = command.isUndefined() ? QStringLiteral("missing string member \"command\"")
                                      : QStringLiteral("member \"command\" is not a string");
        return std::nullopt;
    }
    return command.toString();
}

}

QByteArray AppControlServer::Response::toLine() const
{
    // Written by hand: the members go out in field order, which QJsonObject
    // (sorted by key) would not keep.
    QByteArray line = "{\"ok\":" + QByteArray(ok ? "true" : "false");
    line += ",\"status\":" + jsonString(status);
    line += ",\"state\":" + jsonString(state);
    if (pid)
        line += ",\"pid\":" + QByteArray::number(*pid);
    line += ",\"host\":" + jsonString(host);
    line += ",\"port\":" + QByteArray::number(port);
    if (message)
        line += ",\"message\":" + jsonString(*message);
    return line + "}\n";
}

std::optional<AppControlServer::Command> AppControlServer::commandFromWire(const QString& text)
{
    for (const auto& entry : kCommands) {
        // The match is exact and case-sensitive: "Stop" is unknown.
        if (text == QLatin1String(entry.name))
            return entry.command;
    }
    return std::nullopt;
}

QString AppControlServer::wireName(Command command)
{
    for (const auto& entry : kCommands) {
        if (entry.command == command)
            return QLatin1String(entry.name);
    }
    return {};
}

AppControlServer::AppControlServer(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_allowedUid(::geteuid())
{
}

// The thread must be joined before the members it uses are destroyed.
AppControlServer::~AppControlServer()
{
    stop();
}

void AppControlServer::start()
{
    if (m_running)
        return;
    // Order matters: the folder is closed to others before the socket appears in it, and a stale
    // file must go because bind fails on an existing path.
    prepareFolder();
    clearStaleSocket();
    m_listenFD = bindAndListen();
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Saved first, since the clean-up calls may overwrite errno.
        const int code = errno;
        closeFD(m_listenFD);
        removeOwnSocketFile();
        throw PosixError(code);
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    // Set before the thread starts, as acceptLoop would otherwise end at once.
    m_running = true;
    m_thread = std::thread([this] { acceptLoop(); });
}

void AppControlServer::stop()
{
    if (!m_running)
        return;
    {
        // Changed under the mutex so that runOnMainThread cannot test the flag, miss the change
        // and then sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
    // Frees a socket thread that waits for a reply. If stop runs on the main thread, the handler
    // cannot answer meanwhile, and the join would last until the reply wait ran out.
    m_replied.notify_all();
    // One byte in the pipe ends a poll that may have no time limit.
    const char byte = 0;
    (void)::write(m_wakeWrite, &byte, 1);
    if (m_thread.joinable())
        m_thread.join();
    ::shutdown(m_listenFD, SHUT_RDWR);
    // Closed only after the join, because the loop polls these descriptors until it ends.
    closeFD(m_listenFD);
    closeFD(m_wakeRead);
    closeFD(m_wakeWrite);
    removeOwnSocketFile();
}

// Only the socket file this instance bound; a newer instance may own the path now.
void AppControlServer::removeOwnSocketFile()
{
    const QByteArray path = QFile::encodeName(m_socketPath);
    struct stat info {};
    // Device and inode together identify the file, so one that another instance has since bound at
    // the same path stays.
    if (m_socketIdentity && ::lstat(path.constData(), &info) == 0
        && std::pair(info.st_dev, info.st_ino) == *m_socketIdentity)
        ::unlink(path.constData());
    m_socketIdentity.reset();
}

void AppControlServer::prepareFolder() const
{
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    PrivateFolder::createOrThrow(folder);
    // A folder that was already there is made private too.
    const QByteArray path = QFile::encodeName(folder);
    (void)::chmod(path.constData(), 0700);
    // The socket's only guard besides the peer check: a folder no one else may enter.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        throw PosixError(errno);
    // lstat does not follow links, so a symbolic link in the folder's place is refused. The mask
    // finds any right for group or others: 0700 passes, 0750 leaves 050 and throws.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw VornError(QStringLiteral("The control socket folder %1 is not private to this user").arg(folder));
}

void AppControlServer::clearStaleSocket() const
{
    const sockaddr_un address = socketAddress(m_socketPath);
    // A live listener keeps its socket and this start fails; otherwise the leftover file is
    // removed.
    if (unixSocketListens(address))
        throw PosixError(EADDRINUSE);
    ::unlink(address.sun_path);
}

int AppControlServer::bindAndListen()
{
    const sockaddr_un address = socketAddress(m_socketPath);
    // Non-blocking, so an accept after poll never hangs the loop (and so stop).
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw PosixError(errno);
    const auto fail = [fd] {
        const int code = errno;
        ::close(fd);
        throw PosixError(code);
    };
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        fail();
    (void)::chmod(address.sun_path, 0600);
    struct stat info {};
    // Recorded right after bind, so that removeOwnSocketFile can later recognise this very file.
    if (::lstat(address.sun_path, &info) == 0)
        m_socketIdentity = std::pair(info.st_dev, info.st_ino);
    // bind has already created the file, so a failure here must remove it as well as close the
    // descriptor.
    if (::listen(fd, kBacklog) != 0) {
        const int code = errno;
        ::unlink(address.sun_path);
        m_socketIdentity.reset();
        ::close(fd);
        throw PosixError(code);
    }
    return fd;
}

void AppControlServer::acceptLoop()
{
    using Clock = std::chrono::steady_clock;
    std::vector<PendingRequest> pending;
    while (m_running) {
        // Slot 0 is the listener, slot 1 the wake pipe, and pending[i] sits at i + 2. When the
        // list is full the listener asks for no events, so new clients stay queued without waking
        // the loop.
        std::vector<pollfd> fds {{m_listenFD, short(pending.size() < kMaxPending ? POLLIN : 0), 0},
                                 {m_wakeRead, POLLIN, 0}};
        Clock::time_point earliest = Clock::time_point::max();
        for (const PendingRequest& request : pending) {
            fds.push_back({request.fd, POLLIN, 0});
            earliest = std::min(earliest, request.deadline);
        }
        // Without connections poll waits indefinitely. Otherwise the time left is cut to whole
        // milliseconds and one is added, so 2.7 ms waits 3 and a remainder below 1 ms does not
        // make the loop spin; a deadline already past gives 0.
        const int timeout = pending.empty() ? -1
            : int(std::max<std::chrono::milliseconds::rep>(
                  0, std::chrono::duration_cast<std::chrono::milliseconds>(earliest - Clock::now()).count() + 1));
        if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0) {
            if (errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (!m_running || (fds[1].revents & POLLIN))
            break;
        // The list must not change between building fds and this loop, or the indexes would no
        // longer match.
        for (std::size_t index = 0; index < pending.size(); ++index) {
            if (fds[index + 2].revents & (POLLIN | POLLHUP | POLLERR))
                readAvailable(pending[index]);
        }
        // Read before this: a line that came while a command ran is still taken.
        const Clock::time_point now = Clock::now();
        // A complete request is answered even past its deadline; an incomplete one is closed
        // without a reply. Each answer blocks this thread, which is what keeps commands one at a
        // time.
        for (PendingRequest& request : pending) {
            if (request.complete)
                sendAll(request.fd, answer(request.gathered).toLine());
            if (request.complete || now >= request.deadline)
                closeFD(request.fd);
        }
        std::erase_if(pending, [](const PendingRequest& request) { return request.fd < 0; });
        // Accepting comes last, since it appends connections that have no slot in this round's
        // fds.
        if (fds[0].revents & POLLIN)
            acceptPending(pending);
    }
    // Connections still open when the loop ends are closed unanswered.
    for (PendingRequest& request : pending)
        closeFD(request.fd);
}

void AppControlServer::acceptPending(std::vector<PendingRequest>& pending) const
{
    // An accepted socket does not inherit these flags from the listener, so they are set again
    // here.
    int client = ::accept4(m_listenFD, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
        // With an error such as too many open files the listener stays readable and poll would
        // return at once; the pause keeps the loop from spinning.
        if (m_running && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
    }
    if (!peerIsAllowed(client)) {
        qCWarning(lcServer).noquote() << "Vorn: app-control connection from another user refused";
        closeFD(client);
        return;
    }
    // A silent client is let go soon: a command line sends as soon as it connects.
    pending.push_back({client, {}, std::chrono::steady_clock::now() + std::chrono::milliseconds(m_firstByteDeadlineMs)});
}

bool AppControlServer::peerIsAllowed(int fd) const
{
    ucred peer {};
    socklen_t size = sizeof(peer);
    // The kernel supplies the peer's user id, not the client; a failed lookup counts as a refusal.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == m_allowedUid;
}

// Takes what has arrived of the request line; complete at its line feed, at
// the end of the connection or beyond the size limit.
void AppControlServer::readAvailable(PendingRequest& request) const
{
    char chunk[kChunkBytes];
    const ssize_t count = ::read(request.fd, chunk, sizeof(chunk));
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // End of stream or a read error completes the request with what was gathered, so a line
    // without its line feed still gets an answer.
    if (count <= 0) {
        request.complete = true;
        return;
    }
    // The first bytes replace the short first-byte deadline, once only, so a client that trickles
    // data cannot extend it. The smaller limit wins: with 400 and 5000 ms it is 400.
    if (request.gathered.isEmpty()) {
        const auto now = std::chrono::steady_clock::now();
        request.deadline = std::min(now + std::chrono::milliseconds(m_lineDeadlineMs),
                                    now + std::chrono::milliseconds(m_readDeadlineMs));
    }
    const QByteArrayView received(chunk, count);
    // Whatever follows the line feed in this chunk is dropped, as a connection carries one
    // request.
    if (const qsizetype newline = received.indexOf('\n'); newline >= 0) {
        request.gathered.append(received.first(newline));
        request.complete = true;
        return;
    }
    request.gathered.append(received);
    request.complete = request.gathered.size() > kRequestLimit;
}

AppControlServer::Response AppControlServer::answer(const QByteArray& request)
{
    QString error;
    const std::optional<QString> text = decodeCommandText(request, error);
    if (!text)
        return ownReply(QStringLiteral("error"), QStringLiteral("Invalid request: ") + error);
    const std::optional<Command> command = commandFromWire(*text);
    if (!command)
        return ownReply(QStringLiteral("error"), QStringLiteral("Unknown command: ") + *text);
    return runOnMainThread(*command);
}

AppControlServer::Response AppControlServer::runOnMainThread(Command command)
{
    // Shared ownership keeps the slot alive for a reply that arrives after the waiting side has
    // given up.
    auto slot = std::make_shared<ReplySlot>();
    QMetaObject::invokeMethod(this, [this, command, slot] {
        // A coroutine on the main thread; its reply is dropped if it comes too late.
        [](QPointer<AppControlServer> self, Command command, std::shared_ptr<ReplySlot> slot) -> QCoro::Task<> {
            // The owner pointer turns null when the handler object is destroyed, which the raw
            // handler pointer cannot show.
            if (!self->m_handlerOwner || !self->m_handler) {
                self->deliver(slot, ownReply(QStringLiteral("error"), QStringLiteral("App control handler unavailable")));
                co_return;
            }
            auto handling = self->m_handler->handleAppControl(command);
            Response reply = co_await std::move(handling);
            // The server may have been destroyed while the handler was suspended; the reply is
            // then dropped.
            if (self)
                self->deliver(slot, std::move(reply));
        }(this, command, slot);
    }, Qt::QueuedConnection);

    std::unique_lock lock(m_mutex);
    // Ends on a reply, on stop or after the reply wait. The lock is released while waiting, so
    // deliver can fill the slot.
    m_replied.wait_for(lock, std::chrono::milliseconds(m_replyWaitMs), [&] { return slot->reply.has_value() || !m_running; });
    if (slot->reply)
        return *slot->reply;
    // Reached on stop as well as on a real time-out; the command itself is not cancelled.
    return ownReply(QStringLiteral("timeout"), QStringLiteral("Command timed out"));
}

void AppControlServer::deliver(const std::shared_ptr<ReplySlot>& slot, Response reply)
{
    {
        std::lock_guard lock(m_mutex);
        slot->reply = std::move(reply);
    }
    // Notified after the lock is released, so the woken thread can take it at once.
    m_replied.notify_all();
}
