/*
 * Drives the Status screen's data: start() launches the sampler, reads the concurrency limit and
 * then starts the poll, whose ticks fetch the statistics of the current scope. The clear actions
 * share runClear(), which sends one request and, on success, fetches the statistics again. Polls
 * and clears are ordered through m_statsOrder, and their failures meet in m_errors, from which
 * showErrors() derives the one visible text. Coroutines test a QPointer after each wait before
 * they touch the object again.
 */
#include "AppView/ViewModels/Status/StatusScreenVM.h"

#include "Net/DTO/ClearHotCacheResponse.h"
#include "Net/DTO/ClearSsdCacheResponse.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"
#include "Updater/ShortVersion.h"

#include <QPointer>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stands in where there is no value to show, such as the uptime before the first statistics
// arrive.
const QString kDash = QStringLiteral("\u2014");

// Awaits a request and drops its reply, so clears with different reply types all fit the one Clear
// signature. The task is taken by value and so lives in this coroutine's frame until the reply
// comes.
template<typename Reply>
QCoro::Task<> ignoring(QCoro::Task<Reply> request)
{
    Reply reply = co_await std::move(request);
    (void)reply;
}

}

StatusScreenVM::StatusScreenVM(std::chrono::milliseconds pollPeriod, SystemMetricsPoller* metrics, QObject* parent)
    : QObject(parent)
    , m_metrics(metrics ? metrics : new SystemMetricsPoller(QStringLiteral("/"), SystemMetricsPoller::defaultPeriod))
    , m_poller(pollPeriod, [this] { return tick(); })
{
    // Applies to a sampler passed in as well: it is deleted with this object, so it must be on the
    // heap and have no other owner.
    m_metrics->setParent(this);
}

StatusScreenVM::~StatusScreenVM() = default;

// Sends no fetch itself: the figures of the former scope stay in m_stats until a tick for the new
// one succeeds.
void StatusScreenVM::setScope(const QString& scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

void StatusScreenVM::actionFailed(const QString& error)
{
    m_errors.actionFailed(error);
    showErrors();
}

void StatusScreenVM::dismissError()
{
    m_errors.dismiss();
    showErrors();
}

// Has to follow every change to m_errors, since m_lastError is only a copy of what that object
// wants shown.
void StatusScreenVM::showErrors()
{
    std::optional<QString> error = m_errors.shown();
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

void StatusScreenVM::setStats(StatsDTO stats)
{
    if (m_stats == stats)
        return;
    m_stats = std::move(stats);
    emit statsChanged();
}

QCoro::Task<> StatusScreenVM::start(VORNClient* client)
{
    QPointer<StatusScreenVM> self = this;
    m_client = client;
    // Does not wait for the settings, so sampling begins even when the server is slow or the
    // client is null.
    m_metrics->start();
    // Copied before the wait: if stop() runs meanwhile, the member goes from, say, 0 to 1, the two
    // differ and the poll is not started.
    const quint64 generation = m_startGeneration;
    if (client) {
        try {
            auto reading = client->getGlobalSettings();
            GlobalSettingsDTO settings = co_await reading;
            if (self && settings.scheduler && settings.scheduler->maxConcurrentRequests != m_maxConcurrent) {
                m_maxConcurrent = settings.scheduler->maxConcurrentRequests;
                emit maxConcurrentChanged();
            }
        } catch (const std::exception&) {
            // The last known maximum stays; the load estimate is only approximate.
        }
    }
    if (!self || generation != m_startGeneration)
        co_return;
    m_poller.start();
}

void StatusScreenVM::stop()
{
    ++m_startGeneration;
    m_poller.stop();
    m_metrics->stop();
}

QCoro::Task<> StatusScreenVM::tick()
{
    if (!m_client)
        co_return;
    QPointer<StatusScreenVM> self = this;
    // The scope can change during the wait, so the reply is compared with the one that was asked
    // for.
    const QString scope = m_scope;
    const quint64 ticket = m_statsOrder.ask();
    try {
        auto fetching = m_client->getStats(scope, QString());
        StatsDTO stats = co_await fetching;
        // A reply for the scope the picker left would show under the other's name.
        if (!self || scope != m_scope || !m_statsOrder.accept(ticket))
            co_return;
        setStats(std::move(stats));
        m_errors.pollSucceeded();
        showErrors();
    } catch (const std::exception& error) {
        if (self && m_statsOrder.isCurrent(ticket)) {
            m_errors.pollFailed(vornDescription(error));
            showErrors();
        }
    }
}

QCoro::Task<> StatusScreenVM::runClear(Clear clear)
{
    if (!m_client)
        co_return;
    QPointer<StatusScreenVM> self = this;
    // Lets the new fetch run outside the try block, so that only the clear itself can be reported
    // as a failed action.
    bool cleared = false;
    try {
        auto clearing = clear(*m_client);
        co_await clearing;
        cleared = true;
    } catch (const std::exception& error) {
        if (self)
            actionFailed(vornDescription(error));
    }
    if (cleared && self) {
        m_errors.actionSucceeded();
        showErrors();
        // Must come before tick() takes its ticket: replies to earlier polls, with figures from
        // before the clear, are then dropped while this fetch still counts.
        m_statsOrder.supersede();
        auto fetching = tick();
        co_await fetching;
    }
}

QCoro::Task<> StatusScreenVM::clearStats()
{
    // The scope is read at the call, so switching it while the request runs does not change what
    // is cleared. The lambdas capture nothing, which lets them convert to the plain function
    // pointer runClear() takes.
    if (isAlltime())
        return runClear([](VORNClient& client) { return ignoring(client.clearAlltimeStats()); });
    return runClear([](VORNClient& client) { return ignoring(client.clearStats()); });
}

QCoro::Task<> StatusScreenVM::clearSsdCache()
{
    return runClear([](VORNClient& client) { return ignoring(client.clearSsdCache()); });
}

QCoro::Task<> StatusScreenVM::clearHotCache()
{
    return runClear([](VORNClient& client) { return ignoring(client.clearHotCache()); });
}

// An estimate from request counts, not a reading of the GPU: 2 active requests on 8 slots give 25,
// while 10 on 8 come to 125 and are capped at 100. Without statistics the result is 0, and the
// floor of one slot prevents a division by zero.
double StatusScreenVM::gpuUtilizationPercent() const
{
    const double active = m_stats ? double(m_stats->activeModels.totalActiveRequests.value_or(0)) : 0.0;
    const double slotCount = double(std::max<qint64>(m_maxConcurrent, 1));
    return std::min(active / slotCount * 100.0, 100.0);
}

QString StatusScreenVM::gpuUtilizationText() const
{
    return QStringLiteral("%1%").arg(qint64(std::round(gpuUtilizationPercent())));
}

QString StatusScreenVM::uptimeText() const
{
    return m_stats ? formatUptime(m_stats->uptimeSeconds) : kDash;
}

QString StatusScreenVM::formatUptime(double seconds)
{
    // A figure no clock gives (not a number, or past 2^63 s) has no uptime to show.
    if (!std::isfinite(seconds) || std::abs(seconds) >= 9.2e18)
        return kDash;
    // Drops the fraction. 93784 s gives d = 1, h = 2, m = 3 and c = 4 and reads "1d 2h 3m"; 3600 s
    // reads "1h 0m", as smaller units are left out once a larger one leads.
    const qint64 s = qint64(seconds);
    const qint64 d = s / 86400, h = s % 86400 / 3600, m = s % 3600 / 60, c = s % 60;
    if (s >= 86400)
        return QStringLiteral("%1d %2h %3m").arg(d).arg(h).arg(m);
    if (h >= 1)
        return QStringLiteral("%1h %2m").arg(h).arg(m);
    if (m >= 1)
        return QStringLiteral("%1m %2s").arg(m).arg(c);
    return QStringLiteral("%1s").arg(c);
}

QString StatusScreenVM::systemSubtitle() const
{
    // The architecture is the one the program was built for, so an x86_64 build run under
    // emulation on another processor still reads x86_64.
    return systemSubtitle(QSysInfo::buildCpuArchitecture(), QSysInfo::prettyProductName());
}

QString StatusScreenVM::systemSubtitle(const QString& architecture, const QString& system)
{
    return localized("status.system.subtitle", "%1 · %2",
                     "Subtitle of the System section showing the processor architecture the application is built "
                     "for and the operating system's name and version; placeholders are the architecture and the "
                     "system")
        .arg(architecture, system);
}

QString StatusScreenVM::versionText() const
{
    return versionText(shortVersionString(), QStringLiteral(VORN_BUILD_ID));
}

QString StatusScreenVM::versionText(const QString& version, const QString& build)
{
    // Both values go into one arg() call, which fills the places in a single pass; a "%2" inside
    // the version would not be replaced by the build.
    return localized("status.version.text", "%1 · build %2",
                     "Version row value combining marketing version and build number; placeholders are the version "
                     "string and build string")
        .arg(version.isEmpty() ? QStringLiteral("0.0.0") : version, build.isEmpty() ? kDash : build);
}
