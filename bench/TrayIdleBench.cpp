// What the tray costs while it idles: the application launched as a user
// launches it (not as the test harness does) against the development server
// on a private desktop with a tray host, at the default interval, no popover
// open, with an API key as the welcome wizard writes it: with no tray items, with the live metric, and with
// every item.
// Prints the resident memory and the processor time used over one minute,
// and how often the items told the host to read their pictures and tooltips
// again. A child burns 0-8 % of a core in random one-second steps meanwhile
// (the same steps in every run), so the bars move as on a quiet desktop and
// the figure does not follow the machine's own load.
#include "Menubar/TrayBus.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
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

void pump(std::chrono::milliseconds span)
{
    waitUntil([] { return false; }, span);
}

// One minute of the idling application with `switches` on; false when it could
// not run or its processor time went over `cpuLimitPercent`.
bool measure(const char* label, const QList<const char*>& switches, double cpuLimitPercent)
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
    {
        QSettings settings(home.path() + "/config/Vorn/Vorn.conf", QSettings::IniFormat);
        for (const char* key : switches)
            settings.setValue(QLatin1String(key), true);
    }

    TrayBus bus;
    if (!bus.ready()) {
        std::fprintf(stderr, "Xvfb, dbus-daemon or the tray host did not come up\n");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN_BASE_PATH"), base);
    env.insert(QStringLiteral("VORN_DEV_SERVER_SCRIPT"), QStringLiteral(VORN_DEVSERVER_DIR "/vorn_dev_server.py"));
    env.insert(QStringLiteral("DISPLAY"), bus.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("VORN_TEST_HARNESS"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess vorn;
    vorn.setProcessEnvironment(env);
    vorn.setStandardOutputFile(QProcess::nullDevice());
    vorn.setStandardErrorFile(QProcess::nullDevice());
    vorn.start(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"), {});
    if (!vorn.waitForStarted(10000)) {
        std::fprintf(stderr, "vorn did not start\n");
        return false;
    }
    const qint64 pid = vorn.processId();
    QProcess load;
    startJitteringLoad(load);
    pump(10s);  // launch, server start, first polls and the visibility probe
    const int picturesBefore = bus.pictureReads();
    const int toolTipsBefore = bus.toolTipReads();
    const double cpuBefore = cpuSeconds(pid);
    const QMap<QString, ThreadTime> threadsBefore = threadTimes(pid);
    double peakMB = 0;
    for (int second = 0; second < 60; ++second) {
        pump(1s);
        peakMB = std::max(peakMB, residentMB(pid));
    }
    const double cpu = cpuSeconds(pid) - cpuBefore;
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
    std::printf("tray idle over 60 s, %s, no popover\n", label);
    std::printf("  resident memory: %.1f MB now, %.1f MB at most (limit 45 MB); proportional %.1f MB, of it %.1f MB "
                "anonymous\n",
                residentMB(pid), peakMB, rollupMB(pid, "Pss"), rollupMB(pid, "Pss_Anon"));
    std::printf("  fonts mapped:    %d files\n", fontFilesMapped(pid));
    std::printf("  processor time:  %.3f s, %.3f %% of one core (limit %.2f %%; %.2f s in clock ticks)\n", exact,
                exact / 60 * 100, cpuLimitPercent, cpu);
    std::printf("  by thread:       %s\n", qPrintable(perThread.join(QStringLiteral("; "))));
    std::printf("  tray host reads: %d NewIcon, %d NewToolTip (each read again by the host)\n",
                bus.pictureReads() - picturesBefore, bus.toolTipReads() - toolTipsBefore);
    std::printf("  jittering load:  0-8 %% of a core in random 1 s steps, all the minute\n");
    std::fflush(stdout);
    load.kill();
    load.waitForFinished();
    ::kill(pid_t(pid), SIGTERM);
    if (!vorn.waitForFinished(10000))
        vorn.kill();
    // A figure over its limit fails the run, so a script or CI that runs it sees it.
    const bool withinLimit = exact / 60 * 100 <= cpuLimitPercent;
    if (!withinLimit)
        std::fprintf(stderr, "%s: processor time over its limit of %.2f %%\n", label, cpuLimitPercent);
    return withinLimit;
}

} // namespace

struct Case {
    const char* name;
    const char* label;
    QList<const char*> switches;
    double cpuLimitPercent;
};

// Every case, or only those named on the command line ("off", "live", "all").
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<Case> cases = {
        {"off", "no tray items", {}, 0.1},
        {"live", "the live metric", {"showLiveActivityInMenuBar"}, 0.1},
        {"all", "every item (three metrics; CPU, GPU and memory bars)",
         {"showLiveActivityInMenuBar", "menubar.showAverageActivity", "menubar.showAlltimeActivity", "menubar.showCPU",
          "menubar.showGPU", "menubar.showMemory"},
         0.15},
    };
    const QStringList chosen = app.arguments().mid(1);
    bool ran = true;
    for (const Case& one : cases)
        if (chosen.isEmpty() || chosen.contains(QLatin1String(one.name)))
            ran = measure(one.label, one.switches, one.cpuLimitPercent) && ran;
    return ran ? 0 : 1;
}
