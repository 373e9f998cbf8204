/*
 * Builds the tray menu's serving statistics and runs the poller that supplies them.
 * startStatsPoller replaces the poller and connects its didUpdate signal to statsDidUpdate, which
 * passes each result to the metrics store and then builds the rows afresh to see whether the menu
 * must be rebuilt. servingStatsRows only reads what the poller last held, so it can be called at
 * any time, with or without a poller.
 */
#include "Menubar/MenubarController.h"

#include "Menubar/MenubarMetricPrefs.h"
#include "Shared/CLocaleNumber.h"
#include "Shared/IdleMemory.h"
#include "Shared/Localized.h"
#include "Theme/CountFormat.h"

#include <QLocale>

namespace {

using Stats = MenubarStats;

const QString kAbsent = QStringLiteral("\u2014");

// The member pointer picks the counter, so one function serves all of them. A counter of 0 is a
// value and is shown; only a missing snapshot or field gives the dash.
QString count(const std::optional<Stats>& stats, std::optional<qint64> Stats::*field)
{
    // The snapshot is tested first, because reading a field through an empty optional is
    // undefined.
    if (!stats || !((*stats).*field))
        return kAbsent;
    return CountFormat::compact(*((*stats).*field), QLocale());
}

// The unit brings its own spacing: "%" follows the number directly, " tok/s" leaves a gap.
QString number(const std::optional<Stats>& stats, std::optional<double> Stats::*field, const char* unit)
{
    if (!stats || !((*stats).*field))
        return kAbsent;
    return cLocaleFixed(*((*stats).*field), 1) + QLatin1String(unit);
}

MenuEntry row(const QString& id, const QString& label, const QString& value)
{
    return MenuEntry::info(id, label + QStringLiteral(":  ") + value);
}

// The rows of one section; the all-time section has no speeds but the request count.
QList<MenuEntry> statsRows(const char* section, const std::optional<Stats>& stats, bool alltime)
{
    // The section name keeps ids apart where both sections show the same metric:
    // "stats.session.total_tokens" and "stats.alltime.total_tokens".
    const QString prefix = QStringLiteral("stats.%1.").arg(QLatin1String(section));
    QList<MenuEntry> rows = {
        row(prefix + QStringLiteral("total_tokens"), localized("menubar.stats.total_tokens", "Total Tokens Processed"),
            count(stats, &Stats::totalPromptTokens)),
        row(prefix + QStringLiteral("cached_tokens"), localized("menubar.stats.cached_tokens", "Cached Tokens"),
            count(stats, &Stats::totalCachedTokens)),
        row(prefix + QStringLiteral("cache_efficiency"), localized("menubar.stats.cache_efficiency", "Cache Efficiency"),
            number(stats, &Stats::cacheEfficiency, "%")),
    };
    if (alltime) {
        rows.append(row(prefix + QStringLiteral("total_requests"),
                        localized("menubar.stats.total_requests", "Total Requests"),
                        count(stats, &Stats::totalRequests)));
    } else {
        rows.append(row(prefix + QStringLiteral("avg_pp_speed"), localized("menubar.stats.avg_pp_speed", "Avg PP Speed"),
                        number(stats, &Stats::avgPrefillTps, " tok/s")));
        rows.append(row(prefix + QStringLiteral("avg_tg_speed"), localized("menubar.stats.avg_tg_speed", "Avg TG Speed"),
                        number(stats, &Stats::avgGenerationTps, " tok/s")));
    }
    return rows;
}

} // namespace

// The cases go from least to most known: server off, nothing polled yet, then the full sections.
// The first two return a single info row.
QList<MenuEntry> MenubarController::servingStatsRows() const
{
    if (!serverRunning())
        return {MenuEntry::info(QStringLiteral("stats.server_off"), localized("menubar.stats.server_off", "Server is off"))};
    const MenubarStatsPoller* poller = m_statsPoller.get();
    // Gives both references something to bind to when there is no poller, so it must live as long
    // as they do.
    const std::optional<Stats> none;
    const std::optional<Stats>& session = poller ? poller->sessionStats() : none;
    const std::optional<Stats>& alltime = poller ? poller->alltimeStats() : none;
    // One snapshot is enough to show both sections; the fields of the missing one then read as
    // dashes.
    if (!session && !alltime)
        return {MenuEntry::info(QStringLiteral("stats.loading"), localized("menubar.stats.loading", "Loading stats\u2026"))};

    QList<MenuEntry> rows;
    // An idle server yields no activity, and then the header and separator are left out together
    // with the two lines.
    if (poller && poller->liveStats()) {
        if (const auto live = Stats::LiveActivity::from(poller->liveStats()->activeModels)) {
            rows.append(MenuEntry::header(QStringLiteral("stats.live"),
                                          localized("menubar.stats.live_activity", "Live Activity")));
            rows.append(MenuEntry::info(QStringLiteral("stats.live.headline"), live->headline));
            rows.append(MenuEntry::info(QStringLiteral("stats.live.detail"), live->detailLine));
            rows.append(MenuEntry::separator(QStringLiteral("stats.live.separator")));
        }
    }
    rows.append(MenuEntry::header(QStringLiteral("stats.session"), localized("menubar.stats.session_section", "Session")));
    rows.append(statsRows("session", session, false));
    rows.append(MenuEntry::separator(QStringLiteral("stats.alltime.separator")));
    rows.append(MenuEntry::header(QStringLiteral("stats.alltime"), localized("menubar.stats.alltime_section", "All-Time")));
    // Without a key the hint takes the place of the all-time rows, while the section header stays.
    if (poller && !poller->hasAPIKey())
        rows.append(MenuEntry::info(QStringLiteral("stats.no_api_key"),
                                    localized("menubar.stats.no_api_key",
                                              "Set an API key in the Security screen to enable stats")));
    else
        rows.append(statsRows("alltime", alltime, true));
    return rows;
}

void MenubarController::startStatsPoller()
{
    // With no live address the present poller, if there is one, is left as it is.
    const std::optional<QUrl> base = liveBaseURL();
    if (!base)
        return;
    // The old poller is silenced before it is replaced, so a late didUpdate from it cannot be
    // taken for news from the new one.
    if (m_statsPoller) {
        m_statsPoller->stop();
        disconnect(m_statsPoller.get(), nullptr, this, nullptr);
    }
    m_statsPoller = MenubarStatsPoller::create(*base, m_config.apiKey, 2, m_cookies);
    // Connection and metric choice come before start(), so the first poll already runs with the
    // enabled metrics and its update is heard.
    connect(m_statsPoller.get(), &MenubarStatsPoller::didUpdate, this, &MenubarController::statsDidUpdate);
    m_statsPoller->updateEnabledMetrics(MenubarMetricPrefs::enabledMetrics());
    m_statsPoller->start();
    m_statsPollerBaseURL = base;
}

void MenubarController::refreshStatsPollerEndpoint()
{
    // Restarts only for a changed address, since a new poller starts over. Before the first start
    // the remembered address is empty and differs from any live one, so this can also create the
    // first poller.
    const std::optional<QUrl> base = liveBaseURL();
    if (base && base != m_statsPollerBaseURL)
        startStatsPoller();
}

// Without a poller the choice is not lost: startStatsPoller reads the same preferences when it
// creates one.
void MenubarController::applyMetricPreferences()
{
    if (m_statsPoller)
        m_statsPoller->updateEnabledMetrics(MenubarMetricPrefs::enabledMetrics());
    emit metricPreferencesApplied();
    reconcileSystemSampling();
}

void MenubarController::statsDidUpdate()
{
    const MenubarStatsPoller* poller = m_statsPoller.get();
    // True only with a poller present, so the code guarded by it may dereference the pointer.
    const bool succeeded = poller && poller->lastTickWasSuccess();
    if (succeeded && poller->lastStatusSuccessAt() && m_server)
        m_server->recordAuxiliaryHealthSuccess(*poller->lastStatusSuccessAt());
    // The first answered poll ends the launch's work: what only it needed goes back.
    if (succeeded && !m_launchMemoryReleased) {
        m_launchMemoryReleased = true;
        IdleMemory::releaseSoon();
    }

    // Runs after failed polls too, so the store is updated on every didUpdate and not just on good
    // ones.
    m_metricsStore.update(MenubarMetricsStore::poll(poller), serverRunning());
    // Every other row follows its own change signal; most polls change no text.
    if (servingStatsRows() != m_servingRows)
        rebuildMenu();
}
