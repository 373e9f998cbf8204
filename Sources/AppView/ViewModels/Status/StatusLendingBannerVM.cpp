/*
 * Polls the server for whether this machine is lent out, and carries out the banner's Stop. Each
 * tick takes a ticket, reads the record and hands it to setLending(); stopLending() sends its
 * request, then either stores the error or clears the record at once. Both go through m_order, so
 * that a Stop that worked outranks a read sent before it. The setters emit changed() only when a
 * value differs.
 */
#include "AppView/ViewModels/Status/StatusLendingBannerVM.h"

#include "AppView/AppServices.h"
#include "AppView/ViewModels/Status/SameRecord.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"

#include <QPointer>

StatusLendingBannerVM::StatusLendingBannerVM(AppServices& services, std::chrono::milliseconds pollPeriod,
                                             QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_poller(pollPeriod, [this] { return tick(); })
{
}

StatusLendingBannerVM::~StatusLendingBannerVM() = default;

void StatusLendingBannerVM::start() { m_poller.start(); }

void StatusLendingBannerVM::stop() { m_poller.stop(); }

QCoro::Task<> StatusLendingBannerVM::tick()
{
    // The object can be destroyed while the request is awaited; self is null then, and no member
    // may be touched before it is tested.
    QPointer<StatusLendingBannerVM> self = this;
    const quint64 ticket = m_order.ask();
    std::optional<PrefillLendingDTO> read;
    try {
        auto request = m_services.client().getPrefillLending();
        read = co_await request;
    } catch (const std::exception&) {
        // No server, a refusal or a bad reply: nothing to show, nothing to report.
    }
    if (!self || !m_order.accept(ticket))
        co_return;
    // While polls still report active lending, the error of a failed Stop stays.
    if (!read || !read->active)
        setStopError(std::nullopt);
    setLending(std::move(read));
}

QCoro::Task<> StatusLendingBannerVM::stopLending()
{
    // A second call while the first request runs sends nothing.
    if (m_stopping)
        co_return;
    QPointer<StatusLendingBannerVM> self = this;
    setStopping(true);
    setStopError(std::nullopt);
    std::optional<QString> failure;
    try {
        auto request = m_services.client().stopPrefillLending();
        PrefillLendingDTO reply = co_await request;
        Q_UNUSED(reply);
    } catch (const std::exception& error) {
        failure = vornDescription(error);
    }
    if (!self)
        co_return;
    if (failure) {
        setStopError(std::move(failure));
    } else {
        // Without this, a poll sent before the Stop could still answer "active" and bring the
        // banner back.
        m_order.supersede();
        setLending(std::nullopt);
    }
    // Comes last, so the error or the empty record is already in place when isStopping() turns
    // false.
    setStopping(false);
}

QString StatusLendingBannerVM::text(const PrefillLendingDTO& lending)
{
    const QString host = lending.host.value_or(
        localized("status.prefill_lending.another_host", "another computer",
                  "Stands for the other machine in the prefill lending banner when the server names none"));
    // Keeps the last non-empty path part: "org/model-7b" and "org/model-7b/" both give "model-7b",
    // and an absent name gives an empty text.
    const QStringList pieces = lending.model.value_or(QString()).split(u'/', Qt::SkipEmptyParts);
    const QString model = pieces.isEmpty() ? QString() : pieces.last();
    return localized("status.prefill_lending.text",
                     "This computer is helping %1 with prompt prefill: %2 layers of %3. It stops when %1 unloads the model.",
                     "Banner shown while this computer runs another computer's prefill helper")
        .arg(host, QString::number(lending.layers.value_or(0)), model);
}

void StatusLendingBannerVM::setLending(std::optional<PrefillLendingDTO> lending)
{
    if (sameRecord(lending, m_lending))
        return;
    m_lending = std::move(lending);
    emit changed();
}

void StatusLendingBannerVM::setStopping(bool stopping)
{
    if (stopping == m_stopping)
        return;
    m_stopping = stopping;
    emit changed();
}

void StatusLendingBannerVM::setStopError(std::optional<QString> error)
{
    if (error == m_stopError)
        return;
    m_stopError = std::move(error);
    emit changed();
}
