#pragma once

#include "Net/DTO/UsageHistoryDTO.h"
#include "Shared/Poller.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class AppServices;

// The usage history block of the Status screen: what the server recorded of
// local inference for a chosen range (and optionally one model), polled while
// the block is shown. Main thread only; every setter notifies only on a real
// change.
class StatusUsageHistoryVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPollPeriod{15000};

    // What the block shows below its pickers.
    enum class Display { loading, data, unavailable, off };

    struct Option {
        QString value;
        QString label;
        bool operator==(const Option&) const = default;
    };
    struct Tile {
        QString label;
        qint64 value = 0;
    };

    // `pollPeriod` is the pause after each reply (a seam for tests).
    explicit StatusUsageHistoryVM(AppServices& services, std::chrono::milliseconds pollPeriod = defaultPollPeriod,
                                  QObject* parent = nullptr);
    ~StatusUsageHistoryVM() override;

    const QString& period() const { return m_period; }
    // A new range starts with all models; either change restarts a running poll.
    void setPeriod(const QString& period);
    const QString& model() const { return m_model; }
    void setModel(const QString& model);
    const QStringList& models() const { return m_models; }

    const std::optional<UsageHistoryDTO>& data() const { return m_data; }
    const std::optional<QString>& error() const { return m_error; }
    bool isDisabled() const { return m_disabled; }
    double peak() const { return m_peak; }
    Display display() const;

    // The first request at once, then one period after each reply or failure.
    void start();
    void stop();
    bool isPolling() const { return m_poller.isRunning(); }
    // The off row's button: the Server screen, scrolled to its usage switch.
    void openServerSettings();

    static QList<Option> rangeOptions();
    QList<Option> modelOptions() const;
    static QList<Tile> tiles(const UsageTotalsDTO& totals);

    // Texts, counts in the user's chosen number scale.
    static QString countText(qint64 count);
    static QString groupedCount(qint64 count);
    static QString detail(const UsageTotalsDTO& entry);
    static QString rowTokens(const UsageTotalsDTO& entry);
    static QString requestsAndSpeed(const UsageTotalsDTO& entry);
    static QString speed(std::optional<double> tokensPerSecond);
    static QString cellLabel(const QString& date, int hour, qint64 count);
    static QString hourLabel(int hour);

    // The heatmap: 24 hours a day, shaded against the largest hourly count.
    static constexpr int hoursPerDay = 24;
    static double peakOf(const QList<UsageDayDTO>& days);
    static qint64 countAt(const UsageDayDTO& day, int hour);
    // The opacity of a non-zero count's green: 0.2 + 0.8·√(count ÷ peak).
    static double shade(qint64 count, double peak);
    static int heatmapHeight(qsizetype days);

signals:
    void periodChanged();
    void modelChanged();
    void modelsChanged();
    // data, error, disabled and peak.
    void contentChanged();

private:
    QCoro::Task<> tick();
    void restartIfPolling();
    void show(std::optional<UsageHistoryDTO> data, std::optional<QString> error, bool disabled);

    AppServices& m_services;
    QString m_period = QStringLiteral("today");
    QString m_model;
    QStringList m_models;
    std::optional<UsageHistoryDTO> m_data;
    std::optional<QString> m_error;
    bool m_disabled = false;
    double m_peak = 1.0;
    // Raised by every start and stop: a reply of an older loop is dropped.
    quint64 m_generation = 0;
    Poller m_poller;
};
