#pragma once

#include "Net/DTO/PrefillLendingDTO.h"
#include "Shared/Poller.h"
#include "Shared/ReplyOrder.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class AppServices;

// Whether the server lends this machine to another one as its prefill helper,
// polled while the banner is shown, and the banner's Stop. Main thread only.
class StatusLendingBannerVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPollPeriod{5000};

    explicit StatusLendingBannerVM(AppServices& services, std::chrono::milliseconds pollPeriod = defaultPollPeriod,
                                   QObject* parent = nullptr);
    ~StatusLendingBannerVM() override;

    const std::optional<PrefillLendingDTO>& lending() const { return m_lending; }
    // The banner shows only while the last record read says lending is active.
    bool isVisible() const { return m_lending && m_lending->active; }
    bool isStopping() const { return m_stopping; }
    // Why the last Stop failed; cleared by the next Stop or when lending ends.
    const std::optional<QString>& stopError() const { return m_stopError; }

    // A read at once, then one period after each; a failed read hides the banner.
    void start();
    void stop();
    bool isPolling() const { return m_poller.isRunning(); }

    // Ends the lending. A refused or failed request keeps the banner up with
    // the error, so the user never takes a failure for a stop.
    QCoro::Task<> stopLending();

    static QString text(const PrefillLendingDTO& lending);

signals:
    void changed();

private:
    QCoro::Task<> tick();
    void setLending(std::optional<PrefillLendingDTO> lending);
    void setStopping(bool stopping);
    void setStopError(std::optional<QString> error);

    AppServices& m_services;
    std::optional<PrefillLendingDTO> m_lending;
    bool m_stopping = false;
    std::optional<QString> m_stopError;
    // A read still on its way when a Stop works is older news than the Stop.
    ReplyOrder m_order;
    Poller m_poller;
};
