// What the tray costs while it idles: the application launched as a user
// launches it (not as the test harness does) against the development server
// on a private desktop with a tray host, at the default interval, no popover
// open, with an API key as the welcome wizard writes it: with no tray items, with the live metric, and with
// every item; with every item once the main window was opened, every
// section visited and the window closed a minute before; and with every item
// once the Ask AI panel was opened, asked one question and closed a minute before;
// and with every item once each popover was opened by a click on its item and
// closed with Escape a minute before.
// Prints the resident memory and the processor time used over one minute,
// beside a plain Qt tray (bench_plain_tray) started on the same desktop at
// the same time, with the ratios of the two (resident and proportional, Vorn
// counted with the reaper it keeps beside its server), how many processes on the
// machine then map Qt's Gui library (the plain tray's proportional figure
// follows them), and how often the items told the host to read their pictures
// and tooltips again. Both ratios of the idle tray are held to the goal in
// every case, and after the popovers theirs too. After a visit the ratios are
// taken against the plain tray's figures then and before the visit, both within
// the goal: the plain tray's share of a library page grows when Vorn gives its
// mapping back. The host is a watcher of
// the bench's own, or with --xfce4-panel a real xfce4-panel. A child burns 0-8 % of a core in random one-second steps meanwhile
// (the same steps in every run), so the bars move as on a quiet desktop and
// the figure does not follow the machine's own load.
#include "Menubar/TrayBus.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// User and system ticks of a process, from /proc/PID/stat.
double cpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

struct ThreadTime {
    double seconds = 0;  // time on a processor
    qint64 wakeUps = 0;  // times it was scheduled
};

// Exact run time and scheduling count of each thread by name, from /proc/PID/task/*/schedstat.
QMap<QString, ThreadTime> threadTimes(qint64 pid)
{
    QMap<QString, ThreadTime> times;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + '/' + task + "/comm");
        QFile stat(tasks + '/' + task + "/schedstat");
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
        ThreadTime& time = times[QString::fromUtf8(comm.readAll().trimmed())];
        time.seconds += fields.value(0).toDouble() / 1e9;
        time.wakeUps += fields.value(2).toLongLong();
    }
    return times;
}

double residentMB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// A field of /proc/PID/smaps_rollup in MB: the proportional share of shared
// pages ("Pss") and the private anonymous memory ("Pss_Anon") move less with
// the machine's page cache than the resident size does.
double rollupMB(qint64 pid, const QByteArray& field)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// How many font files and caches of the font lookup the process has mapped:
// the text stack's libraries are linked in any case, these come with its use.
int fontFilesMapped(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression fontFile(QStringLiteral(R"((\.(ttf|otf|ttc|pfb|pfa|pcf|pcf\.gz)|\.cache-\d+)$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QSet<QString> files;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/'))).trimmed();
        if (line.contains('/') && fontFile.match(path).hasMatch())
            files.insert(path);
    }
    return int(files.size());
}

// A child that keeps one core busy for a random 0-8 % of each second, in
// slices of 10 ms; its random steps are seeded, so each run sees the same load.
void startJitteringLoad(QProcess& load)
{
    static const char* script = R"(
import random, time
random.seed(73)
while True:
    share = random.uniform(0, 0.08)
    second = time.monotonic() + 1
    while time.monotonic() < second:
        slice_end = time.monotonic() + 0.01
        busy_until = time.monotonic() + 0.01 * share
        while time.monotonic() < busy_until:
            pass
        time.sleep(max(0, slice_end - time.monotonic()))
)";
    load.setStandardOutputFile(QProcess::nullDevice());
    load.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    load.waitForStarted(5000);
}

// The application folder measured: this build's, or another build's (to
// compare before and after) named by VORN_TRAY_IDLE_APP.
QString vornProgram()
{
    const QString other = qEnvironmentVariable("VORN_TRAY_IDLE_APP");
    return (other.isEmpty() ? QStringLiteral(VORN_BUNDLE_DIR) : other) + QStringLiteral("/Contents/MacOS/vorn");
}

void pump(std::chrono::milliseconds span)
{
    waitUntil([] { return false; }, span);
}

// With VORN_TRAY_IDLE_PROFILE=<file> the application runs under callgrind,
// which counts what it runs only in the idle minutes (the one after the launch
// and the one after the visit) and writes the counts to <file> as it ends:
// scripts/idle-code-order reads them. The figures of such a run mean nothing.
class IdleProfile {
public:
    IdleProfile() : m_file(qEnvironmentVariable("VORN_TRAY_IDLE_PROFILE")) {}
    bool active() const { return !m_file.isEmpty(); }
    QString program() const { return active() ? QStringLiteral("valgrind") : vornProgram(); }
    QStringList arguments() const
    {
        if (!active())
            return {};
        return {QStringLiteral("--tool=callgrind"), QStringLiteral("--demangle=no"), QStringLiteral("--dump-instr=no"),
                QStringLiteral("--instr-atstart=no"), QStringLiteral("--callgrind-out-file=") + m_file, vornProgram()};
    }
    // Under callgrind the launch takes several times as long.
    std::chrono::milliseconds launchTime() const { return active() ? std::chrono::seconds(60) : std::chrono::seconds(10); }
    void count(qint64 pid, bool on) const
    {
        if (!active())
            return;
        QProcess control;
        control.setStandardOutputFile(QProcess::nullDevice());
        control.start(QStringLiteral("callgrind_control"),
                      {QStringLiteral("--instr=") + (on ? QStringLiteral("on") : QStringLiteral("off")),
                       QString::number(pid)});
        control.waitForFinished(60000);
    }

private:
    QString m_file;
};

struct Weight {
    double residentMB = 0;
    double proportionalMB = 0;
};

Weight weightOf(qint64 pid)
{
    return {residentMB(pid), rollupMB(pid, "Pss")};
}

// The processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() == pid)
            children << entry.toLongLong();
    }
    return children;
}

// The reapers of the server children of `pid`: processes named vorn-reaper
// that hold a pidfd of one of them.
QList<qint64> reapersOf(qint64 pid)
{
    const QList<qint64> servers = childrenOf(pid);
    QList<qint64> reapers;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "vorn-reaper")
            continue;
        QFile pidfd(QStringLiteral("/proc/%1/fdinfo/4").arg(entry));
        const QByteArray info = pidfd.open(QIODevice::ReadOnly) ? pidfd.readAll() : QByteArray();
        for (const qint64 server : servers)
            if (info.contains("\nPid:\t" + QByteArray::number(server) + "\n"))
                reapers << entry.toLongLong();
    }
    return reapers;
}

// What the user pays for Vorn while it idles: the application and the
// reaper it keeps beside its server (the server itself is the user's work).
Weight idleWeightOf(qint64 pid)
{
    Weight sum = weightOf(pid);
    for (const qint64 reaper : reapersOf(pid)) {
        const Weight one = weightOf(reaper);
        sum.residentMB += one.residentMB;
        sum.proportionalMB += one.proportionalMB;
    }
    return sum;
}

// How many processes on the machine map Qt's Gui library. Each page of it
// that the plain tray has resident counts for it divided by the processes
// that have it resident too, so the plain tray's proportional figure falls
// while other Qt programs run (other test runs, desktop tools) and grows as
// they end: the line beside each ratio tells which moment was which.
int processesMappingQtGui()
{
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (!entry.front().isDigit())
            continue;
        QFile maps(QStringLiteral("/proc/%1/maps").arg(entry));
        if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libQt6Gui.so"))
            ++count;
    }
    return count;
}

void printSharers(const char* moment)
{
    std::printf("  %s: Qt's Gui library mapped by %d processes on the machine\n", moment, processesMappingQtGui());
}

constexpr double kRatioGoal = 1.5;
// The three metrics' popovers and the one of the system bars.
constexpr int kPopoversOfEveryItem = 4;

// Vorn (with its reaper) beside the plain tray; true when both ratios are within the goal.
bool printWeights(const char* moment, Weight vorn, Weight plain)
{
    const double resident = vorn.residentMB / std::max(plain.residentMB, 0.1);
    const double proportional = vorn.proportionalMB / std::max(plain.proportionalMB, 0.1);
    std::printf("  %s: Vorn and its reaper %.1f MB resident, %.1f MB proportional; plain Qt tray %.1f MB, %.1f MB; "
                "ratio %.2f resident, %.2f proportional (goal %.1f)\n",
                moment, vorn.residentMB, vorn.proportionalMB, plain.residentMB, plain.proportionalMB, resident,
                proportional, kRatioGoal);
    return resident <= kRatioGoal && proportional <= kRatioGoal;
}

// A real xfce4-panel on the desktop's bus: its tray plugin is the watcher and
// the host. In a process group of its own, ended with the bench.
class XfcePanel {
public:
    XfcePanel(const TrayBus& bus)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), bus.display());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")});
        QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), QStringLiteral("tray-idle-probe"));
        m_ready = waitUntil([&] {
            return probe.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
        }, 30s);
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-idle-probe"));
    }
    ~XfcePanel()
    {
        if (m_process.processId() > 0)
            ::kill(-pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(5000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

int runTool(const QString& tool, const QStringList& arguments, const QProcessEnvironment& env, QString* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(tool, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return process.exitCode();
}

// The application's shown windows, one X window id a line.
QString shownWindows(const QProcessEnvironment& env, qint64 pid)
{
    QString windows;
    runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)}, env, &windows);
    return windows;
}

// A second start of the application with `arguments`, then its window shown
// and given the keyboard. False when none showed.
bool startAndFocus(const QStringList& arguments, const QProcessEnvironment& env, qint64 pid)
{
    runTool(vornProgram(), arguments, env);
    QString window;
    if (!waitUntil([&] { return !(window = shownWindows(env, pid)).isEmpty(); }, 60s))
        return false;
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.section(QLatin1Char('\n'), 0, 0)}, env);
    pump(2s);
    return true;
}

bool noWindowShown(const QProcessEnvironment& env, qint64 pid)
{
    return waitUntil([&] { return shownWindows(env, pid).isEmpty(); }, 30s);
}

// As a user does: the main window from a second start (the desktop entry's
// link), every section in turn with the arrow key in the sidebar, then the
// window's Close Window command. False when the window never showed.
bool visitMainWindow(const QProcessEnvironment& env, qint64 pid)
{
    if (!startAndFocus({QStringLiteral("vornapp://main")}, env, pid))
        return false;
    for (int section = 0; section < 16; ++section) {
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down")}, env);
        pump(2s);
    }
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")}, env);
    return noWindowShown(env, pid);
}

// As a user does: the Ask AI panel from a second start ("--ask", what the
// hot key does), one question typed and sent to the development server's
// echoing model, its answer read, then Escape. False when the panel never
// showed or did not close.
bool askInPanel(const QProcessEnvironment& env, qint64 pid)
{
    if (!startAndFocus({QStringLiteral("--ask")}, env, pid))
        return false;
    runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                        QStringLiteral("How heavy is an idle tray?")}, env);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+Return")}, env);
    pump(5s);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, env);
    return noWindowShown(env, pid);
}

// The top strip of the screen, where xfce4-panel lies, as the X server shows it.
QImage panelStrip(const QProcessEnvironment& env)
{
    QProcess grab;
    grab.setProcessEnvironment(env);
    grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                          QStringLiteral("4000x40+0+0"), QStringLiteral("png:-")});
    if (!grab.waitForFinished(30000))
        return {};
    return QImage::fromData(grab.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The panel once it stopped changing (two looks a second apart agree).
QImage settledPanelStrip(const QProcessEnvironment& env)
{
    QImage before = panelStrip(env);
    for (int second = 0; second < 30; ++second) {
        pump(1s);
        const QImage now = panelStrip(env);
        if (!now.isNull() && now == before)
            break;
        before = now;
    }
    return before;
}

// Where on the panel something changed since `bare`: a place every 8 pixels
// in each changed column, for the clicks that look for our items.
QList<int> changedPlaces(const QImage& bare, const QImage& now)
{
    QList<int> places;
    for (int x = 4; x < std::min(bare.width(), now.width()); x += 8) {
        for (int y = 0; y < std::min(bare.height(), now.height()); ++y) {
            if (bare.pixel(x, y) != now.pixel(x, y)) {
                places << x;
                break;
            }
        }
    }
    return places;
}

// The first shown window of the application within `limit`, if one shows.
QString windowShownWithin(const QProcessEnvironment& env, qint64 pid, std::chrono::milliseconds limit)
{
    QString window;
    waitUntil([&] { return !(window = shownWindows(env, pid)).isEmpty(); }, limit);
    return window.section(QLatin1Char('\n'), 0, 0);
}

// Escape, as the user closes an open popover; false when it stayed.
bool closeWithEscape(const QProcessEnvironment& env, qint64 pid)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, env);
    return noWindowShown(env, pid);
}

// The items the panel's own watcher lists, by their bus names.
QStringList watchedItems(const TrayBus& bus)
{
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("tray-idle-items"));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = connection.call(call, QDBus::Block, 5000);
    QStringList services;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        for (const QString& item : reply.arguments().first().value<QDBusVariant>().variant().toStringList())
            services << item.section(QLatin1Char('/'), 0, 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-idle-items"));
    return services;
}

// As a user does: each of the application's popovers opened by a click on its
// item, looked at, and closed with Escape. Under the bench's own watcher the
// click is the host's, the Activate call every StatusNotifier host makes for a
// left click; under xfce4-panel a real pointer click on each place of the
// panel that changed since `barePanel`, then the host's call for each item
// (for the items the panel does not draw). True when every popover that
// opened closed; which ones did the application's log tells (releasedPopovers).
bool openEachPopover(const QProcessEnvironment& env, qint64 pid, TrayBus& bus, const QImage& barePanel)
{
    int clicked = 0;
    int called = 0;
    const auto lookAndClose = [&](int& count) {
        ++count;
        pump(3s);
        return closeWithEscape(env, pid);
    };
    const auto activateEach = [&](const QStringList& services) {
        for (const QString& service : services) {
            if (!bus.itemProperty(service, QStringLiteral("Id")).toString().startsWith(QLatin1String("vorn.")))
                continue;
            bus.activate(service, QPoint(600, 10));
            if (windowShownWithin(env, pid, 10s).isEmpty() || !lookAndClose(called))
                return false;
        }
        return true;
    };
    if (barePanel.isNull()) {
        if (!activateEach(bus.itemServices()))
            return false;
    } else {
        const QList<int> places = changedPlaces(barePanel, settledPanelStrip(env));
        for (const int x : places) {
            runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QStringLiteral("12")}, env);
            runTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}, env);
            const QString window = windowShownWithin(env, pid, 5s);
            if (!window.isEmpty() && !lookAndClose(clicked))
                return false;
            if (window.isEmpty())  // whatever else the click opened
                runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, env);
            // The next click comes a while after this one, as a user's would.
            pump(1s);
        }
        // The pointer leaves the panel, so no tooltip stays.
        runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("400")}, env);
        if (!activateEach(watchedItems(bus)))
            return false;
    }
    if (barePanel.isNull())
        std::printf("  popovers opened: %d by the host's call; each closed with Escape\n", called);
    else
        std::printf("  popovers opened: %d by a pointer click on the panel, %d by the host's call; each closed with "
                    "Escape\n", clicked, called);
    return clicked + called > 0;
}

// The popovers the application says it gave back once they stayed closed.
QStringList releasedPopovers(const QString& log)
{
    QFile file(log);
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    static const QRegularExpression released(QStringLiteral("closed popover released: (.+)$"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = released.match(QString::fromUtf8(line));
        if (match.hasMatch() && !names.contains(match.captured(1)))
            names << match.captured(1);
    }
    return names;
}

// What the user had on screen before the idle minute that follows.
enum class Visit { none, mainWindow, askPanel, popovers };

// One minute of the idling application with `switches` on; false when it could
// not run or its processor time went over `cpuLimitPercent`.
bool measure(const char* label, const QList<const char*>& switches, double cpuLimitPercent, bool onXfce,
             Visit visit)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    const int port = freeLoopbackPort();
    const QString base = home.filePath(QStringLiteral("base"));
    // An API key where the welcome wizard writes it: with one the tray also logs in and asks for the all-time figures.
    writeFile(base + "/settings.json",
              QJsonDocument(QJsonObject{{"server", QJsonObject{{"host", "127.0.0.1"}, {"port", port}}},
                                        {"auth", QJsonObject{{"api_key", "tray-idle-bench-key"}}}})
                  .toJson());
    writeFile(base + "/models/alpha/config.json", R"({"model_type":"llama"})");
    // A user who answered the shell-path question once: no dialog at launch.
    writeFile(home.path() + "/data/Vorn/cli-path-prefs.json", R"({"suppressShellPathPrompt":true})");
    if (visit == Visit::askPanel)
        writeFile(home.path() + "/data/Vorn/ask-ai.json", R"({"enabled":true,"defaultModel":"echo"})");
    {
        QSettings settings(home.path() + "/config/Vorn/Vorn.conf", QSettings::IniFormat);
        for (const char* key : switches)
            settings.setValue(QLatin1String(key), true);
    }

    TrayBus bus(onXfce ? TrayBus::Host::none : TrayBus::Host::registered);
    std::optional<XfcePanel> panel;
    if (onXfce)
        panel.emplace(bus);
    if (!bus.ready() || (panel && !panel->ready())) {
        std::fprintf(stderr, "Xvfb, dbus-daemon or the tray host did not come up\n");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), bus.display());
    // The panel before the trays' items are on it: the clicks look for them where it changes.
    const QImage barePanel = onXfce && visit == Visit::popovers ? settledPanelStrip(env) : QImage();
    env.insert(QStringLiteral("VORN_BASE_PATH"), base);
    env.insert(QStringLiteral("VORN_DEV_SERVER_SCRIPT"), QStringLiteral(VORN_DEVSERVER_DIR "/vorn_dev_server.py"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("VORN_TEST_HARNESS"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess vorn;
    vorn.setProcessEnvironment(env);
    vorn.setStandardOutputFile(QProcess::nullDevice());
    // Its log says which popovers it gave back.
    const QString log = home.filePath(QStringLiteral("vorn.log"));
    vorn.setStandardErrorFile(log);
    const IdleProfile profile;
    vorn.start(profile.program(), profile.arguments());
    if (!vorn.waitForStarted(10000)) {
        std::fprintf(stderr, "vorn did not start\n");
        return false;
    }
    const qint64 pid = vorn.processId();
    QProcess plain;
    plain.setProcessEnvironment(env);
    plain.setStandardOutputFile(QProcess::nullDevice());
    plain.setStandardErrorFile(QProcess::nullDevice());
    plain.start(QStringLiteral(VORN_PLAIN_TRAY), {});
    if (!plain.waitForStarted(10000)) {
        std::fprintf(stderr, "the plain tray did not start\n");
        return false;
    }
    QProcess load;
    startJitteringLoad(load);
    pump(profile.launchTime());  // launch, server start, first polls and the visibility probe
    profile.count(pid, true);
    const int picturesBefore = bus.pictureReads();
    const int toolTipsBefore = bus.toolTipReads();
    const double cpuBefore = cpuSeconds(pid);
    const QMap<QString, ThreadTime> threadsBefore = threadTimes(pid);
    const double plainCpuBefore = cpuSeconds(plain.processId());
    double peakMB = 0;
    for (int second = 0; second < 60; ++second) {
        pump(1s);
        peakMB = std::max(peakMB, residentMB(pid));
    }
    profile.count(pid, false);
    const double cpu = cpuSeconds(pid) - cpuBefore;
    const double plainCpu = cpuSeconds(plain.processId()) - plainCpuBefore;
    const Weight idle = idleWeightOf(pid);
    const Weight plainIdle = weightOf(plain.processId());
    const QMap<QString, ThreadTime> threadsAfter = threadTimes(pid);
    double exact = 0;
    QStringList perThread;
    for (auto it = threadsAfter.cbegin(); it != threadsAfter.cend(); ++it) {
        const ThreadTime before = threadsBefore.value(it.key());
        const double seconds = it->seconds - before.seconds;
        exact += seconds;
        perThread << QStringLiteral("%1 %2 ms, %3 wake-ups")
                         .arg(it.key())
                         .arg(seconds * 1000, 0, 'f', 1)
                         .arg(it->wakeUps - before.wakeUps);
    }
    std::printf("tray idle over 60 s, %s, no popover, host %s\n", label,
                onXfce ? "xfce4-panel" : "the bench's own watcher");
    // The idle tray, before anything was opened, holds the same goal.
    bool weightWithinGoal = printWeights("beside a plain tray", idle, plainIdle);
    printSharers("then");
    std::printf("  plain Qt tray:   %.2f s in clock ticks over the minute\n", plainCpu);
    std::printf("  resident memory: %.1f MB now, %.1f MB at most (limit 45 MB); proportional %.1f MB, of it %.1f MB "
                "anonymous\n",
                residentMB(pid), peakMB, rollupMB(pid, "Pss"), rollupMB(pid, "Pss_Anon"));
    std::printf("  fonts mapped:    %d files\n", fontFilesMapped(pid));
    std::printf("  processor time:  %.3f s, %.3f %% of one core (limit %.2f %%; %.2f s in clock ticks)\n", exact,
                exact / 60 * 100, cpuLimitPercent, cpu);
    std::printf("  by thread:       %s\n", qPrintable(perThread.join(QStringLiteral("; "))));
    if (!onXfce)
        std::printf("  tray host reads: %d NewIcon, %d NewToolTip (each read again by the host)\n",
                    bus.pictureReads() - picturesBefore, bus.toolTipReads() - toolTipsBefore);
    std::printf("  jittering load:  0-8 %% of a core in random 1 s steps, all the minute\n");
    std::fflush(stdout);
    if (visit != Visit::none) {
        const char* const what[] = {"", "main window", "Ask AI panel", "popovers"};
        const char* const moment[] = {"", "a minute after the main window closed", "a minute after the Ask AI panel closed",
                                      "a minute after the popovers closed"};
        bool shown = false;
        switch (visit) {
        case Visit::none: break;
        case Visit::mainWindow: shown = visitMainWindow(env, pid); break;
        case Visit::askPanel: shown = askInPanel(env, pid); break;
        case Visit::popovers: shown = openEachPopover(env, pid, bus, barePanel); break;
        }
        if (!shown) {
            std::fprintf(stderr, "the %s did not show or did not close\n", what[int(visit)]);
            weightWithinGoal = false;
        } else {
            profile.count(pid, true);
            pump(60s);
            profile.count(pid, false);
            if (visit == Visit::popovers) {
                const QStringList released = releasedPopovers(log);
                std::printf("  popovers released: %d of %d (%s)\n", int(released.size()), kPopoversOfEveryItem,
                            qPrintable(released.join(QStringLiteral(", "))));
                shown = released.size() >= kPopoversOfEveryItem;
            }
            const Weight after = idleWeightOf(pid);
            const bool withinNow = printWeights(moment[int(visit)], after, weightOf(plain.processId()));
            printSharers("now");
            std::printf("  Vorn's own:      %.1f MB proportional, of it %.1f MB anonymous\n", rollupMB(pid, "Pss"),
                        rollupMB(pid, "Pss_Anon"));
            // A library page Vorn gave back counts in full for the plain tray from then on:
            // its figure grows while the machine pays the same. So the ratio holds against the
            // plain tray's figure from before the visit as well.
            const bool withinBefore = printWeights("the same against the plain tray before the visit", after, plainIdle);
            const bool within = withinNow && withinBefore;
            // The goal holds for the tray after every popover was used.
            if (visit == Visit::popovers)
                weightWithinGoal = weightWithinGoal && within && shown;
            std::printf("  against idle:    %+.1f MB resident, %+.1f MB proportional\n",
                        after.residentMB - idle.residentMB, after.proportionalMB - idle.proportionalMB);
            std::fflush(stdout);
        }
    }
    plain.kill();
    plain.waitForFinished();
    load.kill();
    load.waitForFinished();
    ::kill(pid_t(pid), SIGTERM);
    if (!vorn.waitForFinished(10000))
        vorn.kill();
    // A figure over its limit fails the run, so a script or CI that runs it sees it.
    const bool withinLimit = exact / 60 * 100 <= cpuLimitPercent;
    if (!withinLimit)
        std::fprintf(stderr, "%s: processor time over its limit of %.2f %%\n", label, cpuLimitPercent);
    if (!weightWithinGoal)
        std::fprintf(stderr, "%s: memory beside the plain tray over %.1f times its figures\n", label, kRatioGoal);
    return withinLimit && weightWithinGoal;
}

} // namespace

struct Case {
    const char* name;
    const char* label;
    QList<const char*> switches;
    double cpuLimitPercent;
    Visit visit = Visit::none;
};

// Every case, or only those named on the command line ("off", "live", "all",
// "closed", "asked", "popovers"); with "--xfce4-panel" a real panel is the tray host.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<const char*> everyItem = {"showLiveActivityInMenuBar", "menubar.showAverageActivity", "menubar.showAlltimeActivity", "menubar.showCPU",
                                          "menubar.showGPU", "menubar.showMemory"};
    const QList<Case> cases = {
        {"off", "no tray items", {}, 0.1},
        {"live", "the live metric", {"showLiveActivityInMenuBar"}, 0.1},
        {"all", "every item (three metrics; CPU, GPU and memory bars)", everyItem,
         0.15},
        {"closed", "every item, the main window shown and closed", everyItem, 0.15, Visit::mainWindow},
        {"asked", "every item, the Ask AI panel shown, asked and closed", everyItem, 0.15, Visit::askPanel},
        {"popovers", "every item, each popover opened by a click and closed with Escape", everyItem, 0.15,
         Visit::popovers},
    };
    QStringList chosen = app.arguments().mid(1);
    const bool onXfce = chosen.removeAll(QStringLiteral("--xfce4-panel")) > 0;
    bool ran = true;
    for (const Case& one : cases)
        if (chosen.isEmpty() || chosen.contains(QLatin1String(one.name)))
            ran = measure(one.label, one.switches, one.cpuLimitPercent, onXfce, one.visit) && ran;
    return ran ? 0 : 1;
}
