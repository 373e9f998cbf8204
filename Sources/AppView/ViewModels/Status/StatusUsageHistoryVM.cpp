/*
 * Polls the server's usage history for one range and model filter and turns the replies into state
 * and texts for a view. The poller runs tick(), which requests with m_period and m_model and hands
 * the outcome to show(), the one place that replaces the data, the error and the off flag and
 * emits contentChanged. start() and stop() raise m_generation, and tick() compares it after its
 * await, so an answer to an earlier loop changes nothing. The static helpers format counts and
 * shade heatmap cells without touching that state.
 */
#include "AppView/ViewModels/Status/StatusUsageHistoryVM.h"

#include "AppView/AppServices.h"
#include "AppView/ViewModels/Status/SameRecord.h"
#include "Net/VORNClient.h"
#include "Shared/Localized.h"
#include "Theme/CountFormat.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>

StatusUsageHistoryVM::StatusUsageHistoryVM(AppServices& services, std::chrono::milliseconds pollPeriod,
                                           QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_poller(pollPeriod, [this] { return tick(); })
{
}

StatusUsageHistoryVM::~StatusUsageHistoryVM() = default;

void StatusUsageHistoryVM::setPeriod(const QString& period)
{
    // Choosing the current range again must not restart the loop or drop the model filter.
    if (period == m_period)
        return;
    m_period = period;
    emit periodChanged();
    // The filter is cleared before the restart, so the first request for the new range already
    // asks for all models.
    if (!m_model.isEmpty()) {
        m_model.clear();
        emit modelChanged();
    }
    restartIfPolling();
}

void StatusUsageHistoryVM::setModel(const QString& model)
{
    if (model == m_model)
        return;
    m_model = model;
    emit modelChanged();
    restartIfPolling();
}

StatusUsageHistoryVM::Display StatusUsageHistoryVM::display() const
{
    // The order decides: off wins over everything, and data wins over an error, because a reply
    // with a warning sets both and must still show its figures.
    if (m_disabled)
        return Display::off;
    if (m_data)
        return Display::data;
    return m_error ? Display::unavailable : Display::loading;
}

void StatusUsageHistoryVM::start()
{
    // Raised before the poller restarts, so a request still in flight finds a different number
    // when it resumes and leaves the new loop's state alone.
    ++m_generation;
    // A new loop shows the loading state until its first reply, unless the off
    // row or a notice is up.
    show(std::nullopt, m_error, m_disabled);
    m_poller.start();
}

void StatusUsageHistoryVM::stop()
{
    ++m_generation;
    m_poller.stop();
}

void StatusUsageHistoryVM::restartIfPolling()
{
    if (m_poller.isRunning())
        start();
}

void StatusUsageHistoryVM::openServerSettings()
{
    m_services.setRequestedServerAnchor(ServerAnchor::usageHistory);
    m_services.setRequestedSection(AppSection::server);
}

QCoro::Task<> StatusUsageHistoryVM::tick()
{
    // The object can be destroyed while the request is awaited. The weak pointer has to be tested
    // before any member is read, including m_generation.
    QPointer<StatusUsageHistoryVM> self = this;
    const quint64 generation = m_generation;
    try {
        auto request = m_services.client().getUsage(m_period, m_model);
        UsageHistoryDTO reply = co_await request;
        if (!self || generation != m_generation)
            co_return;
        if (reply.enabled == false) {
            // With recording off there are no models to offer, so the picker's list is emptied
            // too. The chosen filter and the last peak stay as they are.
            if (!m_models.isEmpty()) {
                m_models.clear();
                emit modelsChanged();
            }
            show(std::nullopt, std::nullopt, true);
            co_return;
        }
        // Set before show(), because contentChanged also announces the peak and listeners read it
        // from there.
        m_peak = peakOf(reply.heatmap);
        // Only an unfiltered reply updates the picker's list. One filtered to a single model says
        // nothing reliable about the others, and taking its list could remove them from the
        // picker.
        if (m_model.isEmpty()) {
            QStringList ids;
            for (const UsageTotalsDTO& entry : reply.models) {
                if (entry.modelId)
                    ids << *entry.modelId;
            }
            if (ids != m_models) {
                m_models = ids;
                emit modelsChanged();
            }
        }
        std::optional<QString> warning;
        if (!reply.available || reply.droppedRequests > 0)
            warning = localized("status.usage.delayed",
                                "History may be incomplete: storage is delayed or the pending buffer overflowed.",
                                "Shown above the usage history when the server could not record every request");
        show(std::move(reply), std::move(warning), false);
    } catch (const std::exception&) {
        // A late failure is dropped like a late reply; otherwise it would replace the new loop's
        // content with the unavailable notice.
        if (!self || generation != m_generation)
            co_return;
        show(std::nullopt,
             localized("status.usage.unavailable", "Usage history is unavailable. Inference continues normally.",
                       "Shown in place of the usage history when the server's usage request failed"),
             false);
    }
}

void StatusUsageHistoryVM::show(std::optional<UsageHistoryDTO> data, std::optional<QString> error, bool disabled)
{
    // Polls often bring the same content again. Returning here spares the views a redraw for each
    // of those.
    if (sameRecord(data, m_data) && error == m_error && disabled == m_disabled)
        return;
    m_data = std::move(data);
    m_error = std::move(error);
    m_disabled = disabled;
    emit contentChanged();
}

QList<StatusUsageHistoryVM::Option> StatusUsageHistoryVM::rangeOptions()
{
    return {
        {QStringLiteral("today"), localized("status.usage.range.today", "Today", "Usage history range")},
        {QStringLiteral("yesterday"), localized("status.usage.range.yesterday", "Yesterday", "Usage history range")},
        {QStringLiteral("7d"), localized("status.usage.range.7d", "7 Days", "Usage history range")},
        {QStringLiteral("30d"), localized("status.usage.range.30d", "30 Days", "Usage history range")},
        {QStringLiteral("90d"), localized("status.usage.range.90d", "90 Days", "Usage history range")},
        {QStringLiteral("month"), localized("status.usage.range.month", "This Month",
                                            "Usage history range: the current calendar month")},
    };
}

QList<StatusUsageHistoryVM::Option> StatusUsageHistoryVM::modelOptions() const
{
    // The first entry carries an empty value, the same as m_model's default, which tick() treats
    // as no filter.
    QList<Option> options{{QString(), localized("status.usage.all_models", "All Models",
                                                "Usage history model filter that includes every model")}};
    for (const QString& id : m_models)
        options.append({id, id});
    return options;
}

QList<StatusUsageHistoryVM::Tile> StatusUsageHistoryVM::tiles(const UsageTotalsDTO& totals)
{
    return {
        {localized("status.usage.tile.requests", "Requests", "Usage history tile"), totals.requests},
        {localized("status.usage.tile.total", "Total Tokens", "Usage history tile"), totals.totalTokens},
        {localized("status.usage.tile.prompt", "Prompt Tokens", "Usage history tile"), totals.promptTokens},
        {localized("status.usage.tile.output", "Output Tokens", "Usage history tile"), totals.completionTokens},
        {localized("status.usage.tile.cached", "Cached Tokens", "Usage history tile"), totals.cachedTokens},
    };
}

QString StatusUsageHistoryVM::countText(qint64 count) { return CountFormat::scaled(count, QLocale()); }

QString StatusUsageHistoryVM::groupedCount(qint64 count) { return QLocale().toString(count); }

QString StatusUsageHistoryVM::detail(const UsageTotalsDTO& entry)
{
    // All three texts go into one arg() call, which fills the placeholders in a single pass, so a
    // percent sign inside an inserted text is never taken for a placeholder.
    return localized("status.usage.row.detail", "Prompt %1 · output %2 · cached %3",
                     "Per-model usage sublabel; placeholders are the prompt, output and cached token counts")
        .arg(countText(entry.promptTokens), countText(entry.completionTokens), countText(entry.cachedTokens));
}

QString StatusUsageHistoryVM::rowTokens(const UsageTotalsDTO& entry)
{
    return localized("status.usage.row.tokens", "%1 tokens", "Per-model usage total; placeholder is the count")
        .arg(countText(entry.totalTokens));
}

QString StatusUsageHistoryVM::requestsAndSpeed(const UsageTotalsDTO& entry)
{
    return localized("status.usage.row.requests_speed", "%1 requests · %2 tok/s",
                     "Per-model usage line; placeholders are the request count and the output speed")
        .arg(QString::number(entry.requests), speed(entry.generationTps));
}

QString StatusUsageHistoryVM::speed(std::optional<double> tokensPerSecond)
{
    // QString::number always writes a full stop, whatever the locale.
    return tokensPerSecond ? QString::number(*tokensPerSecond, 'f', 1) : QStringLiteral("—");
}

QString StatusUsageHistoryVM::cellLabel(const QString& date, int hour, qint64 count)
{
    return localized("status.usage.heatmap.cell", "%1 %2:00 · %3 tokens",
                     "Heatmap cell tooltip; placeholders are the date, the hour and the token count")
        .arg(date, hourLabel(hour), groupedCount(count));
}

// Pads to two digits: hour 7 gives "07", hour 15 gives "15".
QString StatusUsageHistoryVM::hourLabel(int hour) { return QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')); }

double StatusUsageHistoryVM::peakOf(const QList<UsageDayDTO>& days)
{
    // Starting at 1 keeps the peak above zero for an empty or all-zero heatmap, so it can always
    // serve as a divisor.
    qint64 largest = 1;
    for (const UsageDayDTO& day : days) {
        for (qint64 count : day.tokens)
            largest = std::max(largest, count);
    }
    return static_cast<double>(largest);
}

qint64 StatusUsageHistoryVM::countAt(const UsageDayDTO& day, int hour)
{
    // A day may carry fewer than 24 counts; an hour beyond its list, or a negative one, reads as
    // 0.
    return hour >= 0 && hour < day.tokens.size() ? day.tokens[hour] : 0;
}

double StatusUsageHistoryVM::shade(qint64 count, double peak)
{
    if (count <= 0)
        return 0.0;
    // The clamp covers a count above the given peak, which would otherwise push the opacity past
    // 1. For count 25 and peak 100 the ratio is 0.25, its root 0.5, and the result 0.2 + 0.8 × 0.5
    // = 0.6. The root lifts small counts, and the 0.2 floor keeps even a tiny one distinct from
    // zero.
    const double ratio = std::clamp(static_cast<double>(count) / std::max(peak, 1.0), 0.0, 1.0);
    return 0.2 + 0.8 * std::sqrt(ratio);
}

int StatusUsageHistoryVM::heatmapHeight(qsizetype days)
{
    // Grows by 17 a day up to a ceiling of 220: 7 days give 119, 12 give 204, and from 13 days on
    // (221) the ceiling holds.
    return static_cast<int>(std::min<qsizetype>(17 * days, 220));
}
