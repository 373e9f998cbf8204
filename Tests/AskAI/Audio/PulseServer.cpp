/*
 * Runs a private PulseAudio server with virtual devices for audio tests. The constructor writes a
 * startup script into its own directory, starts the server, points this process at its socket, and
 * counts it as running only once it answers and its listeners are attached. Control goes through
 * pactl and playback through paplay, each as a child process.
 */
#include "AskAI/Audio/PulseServer.h"

#include "Support/EndsWithTest.h"
#include "Support/RunTask.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Each sink has a monitor that records what is played into it. Sound played into vornmicfeed
// therefore comes out of vornmic as microphone input, and vornloop carries whatever was played to
// vornout.
const char* const kScript = R"(load-module module-native-protocol-unix socket=%1 auth-anonymous=1
load-module module-null-sink sink_name=vornout rate=48000 channels=2
load-module module-null-sink sink_name=vornmicfeed rate=48000 channels=1
load-module module-remap-source source_name=vornmic master=vornmicfeed.monitor channels=1
load-module module-remap-source source_name=vornloop master=vornout.monitor channels=1
set-default-sink vornout
set-default-source vornmic
)";

}

PulseServer::PulseServer()
{
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    QFile script(m_dir.filePath(QStringLiteral("server.pa")));
    if (!script.open(QIODevice::WriteOnly))
        return;
    script.write(QString::fromLatin1(kScript).arg(socket).toUtf8());
    script.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.remove(QStringLiteral("DISPLAY"));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    endWithTest(m_server);
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), script.fileName()});
    // On failure PULSE_SERVER stays untouched.
    if (!m_server.waitForStarted(5000))
        return;
    // Child processes inherit this, so it must be set before the first control() call.
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    // The socket file can exist before the server answers, so pactl must succeed too.
    m_running = waitUntil([&] { return QFileInfo::exists(socket) && control({QStringLiteral("info")}); },
                          std::chrono::seconds(10));
    // Null devices render in blocks as long as the longest latency their
    // streams allow, up to two seconds: a listener with a short one keeps
    // them running in small steps, as a sound card would.
    for (const char* monitor : {"vornout.monitor", "vornmicfeed.monitor"}) {
        auto* listener = new QProcess;
        listener->setStandardOutputFile(QProcess::nullDevice());
        endWithTest(*listener);
        listener->start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=10"),
                                                  QStringLiteral("--device=") + QLatin1String(monitor)});
        m_listeners.append(listener);
    }
    m_running = m_running && waitUntil([&] {
        const std::optional<QString> streams = query({QStringLiteral("list"), QStringLiteral("short"),
                                                      QStringLiteral("source-outputs")});
        // The trimmed list has one line break fewer than lines, so two streams give 1 + 1. Empty
        // output counts as one and keeps waiting.
        return streams && streams->count(QLatin1Char('\n')) + 1 >= 2;
    });
}

PulseServer::~PulseServer()
{
    // Players finish first, while the server still runs.
    waitForPlayers();
    for (QProcess* listener : std::as_const(m_listeners)) {
        listener->kill();
        listener->waitForFinished(1000);
        delete listener;
    }
    m_server.terminate();
    if (!m_server.waitForFinished(3000))
        m_server.kill();
    m_server.waitForFinished(1000);
}

QString PulseServer::log() const
{
    // Reading consumes the output: each call returns only what came since the last.
    return QString::fromLocal8Bit(const_cast<QProcess&>(m_server).readAll());
}

bool PulseServer::control(const QStringList& arguments) const
{
    return query(arguments).has_value();
}

std::optional<QString> PulseServer::query(const QStringList& arguments) const
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), arguments);
    // A failed command gives nullopt, while success without output gives an empty string.
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed();
}

// Returns at once; waitForPlayers() waits for the sound to end and frees the process.
void PulseServer::playInto(const QString& device, const QString& file)
{
    auto* player = new QProcess;
    endWithTest(*player);
    player->start(QStringLiteral("paplay"), {QStringLiteral("--device=") + device, file});
    m_players.append(player);
}

void PulseServer::waitForPlayers()
{
    for (QProcess* player : std::as_const(m_players)) {
        // Waits up to 15 seconds for each player; deleting one that still runs kills it.
        player->waitForFinished(15000);
        delete player;
    }
    m_players.clear();
}
