/*
 * Starts a headless sway in a temporary folder and drives it by running command line tools against
 * its sockets. The constructor prepares the folder, launches sway and polls for its sockets; when
 * it gives up, it leaves the reason in m_unavailable. Queries about windows and workspaces fetch a
 * new tree through swaymsg and walk it as JSON, so nothing is cached between calls. The keyboard
 * and the screenshots come from separate client processes that connect to the same compositor.
 */
#include "Support/Wayland/SwayDesktop.h"

#include "Support/EndsWithTest.h"
#include "Support/TestTiming.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// nobody: sway needs no home or groups of its own.
constexpr uid_t kSwayUser = 65534;

// Built from nothing rather than from the test's own environment, so a DISPLAY or WAYLAND_DISPLAY
// of the surrounding desktop does not reach sway.
QProcessEnvironment swayEnvironment(const QString& runtime, const QString& home)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    return environment;
}

bool writeConfig(const QString& path, const char* resolution)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray("output HEADLESS-1 resolution ") + resolution + "\n"
               "focus_on_window_activation smart\n"
               "default_border normal\n");
    return true;
}

// Walks the tree depth first, parents before children. Floating windows sit in a list of their
// own, so following "nodes" alone would miss them.
void collectWindows(const QJsonObject& node, QList<QJsonObject>& into)
{
    if (node.contains(QLatin1String("pid")))
        into << node;
    for (const char* key : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(key)).toArray())
            collectWindows(child.toObject(), into);
}

bool holds(const QJsonObject& node, const QString& title)
{
    QList<QJsonObject> windows;
    collectWindows(node, windows);
    for (const QJsonObject& window : windows)
        if (window.value(QLatin1String("name")).toString() == title)
            return true;
    return false;
}

// Workspaces hang below the outputs in "nodes", so the floating lists need no visit here.
void collectWorkspaces(const QJsonObject& node, QList<QJsonObject>& into)
{
    if (node.value(QLatin1String("type")).toString() == QLatin1String("workspace"))
        into << node;
    for (const QJsonValue& child : node.value(QLatin1String("nodes")).toArray())
        collectWorkspaces(child.toObject(), into);
}

}

SwayDesktop::SwayDesktop(const char* resolution)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty()) {
        m_unavailable = QStringLiteral("sway is not installed (scripts/setup installs it)");
        return;
    }
    const QString runtime = m_runtime = m_dir.filePath(QStringLiteral("runtime"));
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QDir().mkpath(runtime);
    const bool root = ::geteuid() == 0;
    // As root, the runtime folder is handed to sway's user, who could not create sockets in a
    // root-owned folder closed to others. The temporary folder above it starts out open to its
    // owner alone, so it is opened for others to let that user reach the config and the runtime
    // folder.
    if ((root && ::chown(QFile::encodeName(runtime).constData(), kSwayUser, kSwayUser) != 0)
        || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !writeConfig(config, resolution)
        || !QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ReadOther)) {
        m_unavailable = QStringLiteral("cannot prepare sway's runtime folder");
        return;
    }
    m_sway.setProcessEnvironment(swayEnvironment(runtime, m_dir.path()));
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    m_sway.setStandardOutputFile(m_dir.filePath(QStringLiteral("sway.log")));
    QStringList command {QStringLiteral("sway"), QStringLiteral("-c"), config};
    // setpriv changes the user and then replaces itself with sway, so the process held by m_sway
    // is sway itself and terminate reaches it.
    if (root)
        command = QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                 QStringLiteral("--pdeathsig=TERM")} + command;
    endWithTest(m_sway);
    // As root the whole list is passed to setpriv. Otherwise takeFirst removes "sway" from the
    // list to serve as the program, which leaves "-c" and the config path as its arguments.
    m_sway.start(root ? QStringLiteral("setpriv") : command.takeFirst(), command);
    m_sway.waitForStarted();
    const QDeadlineTimer deadline(scaledTimeout(15s));
    const QDir folder(runtime);
    // Stops early when sway exits, so a failed start does not wait out the deadline.
    while (!deadline.hasExpired() && m_sway.state() == QProcess::Running) {
        // Sockets are neither regular files nor folders; QDir::System is what makes the listing
        // include them.
        const QStringList ipc = folder.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (QFile::exists(folder.filePath(QStringLiteral("wayland-1"))) && !ipc.isEmpty()) {
            m_socket = folder.filePath(QStringLiteral("wayland-1"));
            m_ipc = folder.filePath(ipc.first());
            if (message({QStringLiteral("-t"), QStringLiteral("get_version")}).isObject())
                return;
        }
        QThread::msleep(50);
    }
    // A try in the loop may have set the socket already; clearing it keeps socket() empty for a
    // desktop that is unavailable. The end of the log goes into the reason because the temporary
    // folder is removed with this object.
    m_socket.clear();
    QFile log(m_dir.filePath(QStringLiteral("sway.log")));
    log.open(QIODevice::ReadOnly);
    m_unavailable = QStringLiteral("sway did not start (%1, status %2): ").arg(m_sway.errorString()).arg(m_sway.exitCode())
        + QString::fromUtf8(log.readAll().right(400));
}

SwayDesktop::~SwayDesktop()
{
    // The keyboard is a client of sway, so it is ended before the compositor it is connected to.
    m_keyboard.kill();
    m_keyboard.waitForFinished(5000);
    if (m_sway.state() == QProcess::NotRunning)
        return;
    m_sway.terminate();
    if (!m_sway.waitForFinished(5000)) {
        m_sway.kill();
        m_sway.waitForFinished(5000);
    }
}

QJsonValue SwayDesktop::message(const QStringList& arguments) const
{
    QProcess swaymsg;
    // Naming the socket keeps the call on this sway, whatever SWAYSOCK says in the test's
    // environment.
    swaymsg.start(QStringLiteral("swaymsg"), QStringList {QStringLiteral("-s"), m_ipc, QStringLiteral("-r")} + arguments);
    // A timeout gives a null value, which toObject and toArray turn into an empty object or array,
    // so the lookups then find nothing rather than fail.
    if (!swaymsg.waitForFinished(int(scaledTimeout(10s).count())))
        return {};
    const QJsonDocument answer = QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
    return answer.isArray() ? QJsonValue(answer.array()) : QJsonValue(answer.object());
}

bool SwayDesktop::command(const QString& text) const
{
    // sway answers with an array of results, one for each command in the text. Only the first is
    // read, so pass one command per call.
    const QJsonArray results = message({text}).toArray();
    return !results.isEmpty() && results.first().toObject().value(QLatin1String("success")).toBool();
}

std::optional<QJsonObject> SwayDesktop::window(const QString& title) const
{
    QList<QJsonObject> windows;
    collectWindows(tree(), windows);
    for (const QJsonObject& found : windows)
        if (found.value(QLatin1String("name")).toString() == title)
            return found;
    return std::nullopt;
}

QList<QJsonObject> SwayDesktop::windowsOf(qint64 pid) const
{
    QList<QJsonObject> windows;
    collectWindows(tree(), windows);
    QList<QJsonObject> own;
    for (const QJsonObject& found : windows)
        if (found.value(QLatin1String("pid")).toInteger() == pid)
            own << found;
    return own;
}

QStringList SwayDesktop::titlesOf(qint64 pid) const
{
    QStringList titles;
    for (const QJsonObject& found : windowsOf(pid))
        titles << found.value(QLatin1String("name")).toString();
    return titles;
}

// The three steps run in order and a failed one stops the rest: nothing is pressed when the cursor
// could not be moved.
bool SwayDesktop::click(QPoint at) const
{
    // The seat's own cursor: the headless output has no pointer device of its own.
    return command(QStringLiteral("seat seat0 cursor set %1 %2").arg(at.x()).arg(at.y()))
           && command(QStringLiteral("seat seat0 cursor press button1"))
           && command(QStringLiteral("seat seat0 cursor release button1"));
}

std::optional<QJsonObject> SwayDesktop::workspaceOf(const QString& title) const
{
    QList<QJsonObject> found;
    collectWorkspaces(tree(), found);
    for (const QJsonObject& workspace : found)
        if (holds(workspace, title))
            return workspace;
    return std::nullopt;
}

QProcessEnvironment SwayDesktop::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    return environment;
}

// True means wtype is still running after half a second. The last wait is both the pause that
// gives the seat time to announce the keyboard and the check that wtype did not exit at once.
bool SwayDesktop::addKeyboard()
{
    m_keyboard.setProcessEnvironment(clientEnvironment());
    // It types nothing and waits: the keyboard stays as long as it runs.
    endWithTest(m_keyboard);
    // The sleep is in milliseconds, so wtype holds the keyboard for up to an hour unless the
    // destructor ends it first.
    m_keyboard.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("3600000"), QString()});
    if (!m_keyboard.waitForStarted())
        return false;
    // The seat announces its keyboard once the device is made.
    return !m_keyboard.waitForFinished(500);
}

bool SwayDesktop::screenshot(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess grim;
    grim.setProcessEnvironment(clientEnvironment());
    grim.start(QStringLiteral("grim"), {path});
    return grim.waitForFinished(int(scaledTimeout(20s).count())) && grim.exitCode() == 0;
}

// The display name is known to the programs sway starts, so sway is asked to run a shell that
// writes its DISPLAY into a file, which is then polled here. The && makes the name appear only
// after xhost has let this user in.
QString SwayDesktop::x11Display() const
{
    // Xwayland admits only sway's own user unless told otherwise.
    const passwd* user = ::getpwuid(::geteuid());
    const QString answer = QDir(m_runtime).filePath(QStringLiteral("x11-display"));
    // An answer left by an earlier call would otherwise be read before the new one is written.
    QFile::remove(answer);
    // arg fills in only the numbered markers, so %s is left for the shell's printf.
    if (!user || !command(QStringLiteral("exec xhost +si:localuser:%1 >/dev/null && printf %s \"$DISPLAY\" > %2")
                              .arg(QString::fromLocal8Bit(user->pw_name), answer)))
        return {};
    QString display;
    const QDeadlineTimer deadline(scaledTimeout(20s));
    while (display.isEmpty() && !deadline.hasExpired()) {
        QFile file(answer);
        if (file.open(QIODevice::ReadOnly))
            display = QString::fromLocal8Bit(file.readAll()).trimmed();
        // The shell creates the file before printf fills it, so an empty read means try again.
        if (display.isEmpty())
            QThread::msleep(50);
    }
    return display;
}
