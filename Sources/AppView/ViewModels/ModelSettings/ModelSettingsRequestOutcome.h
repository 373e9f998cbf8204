#pragma once

#include "Net/VORNClientError.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// A request's reply, or the text of its failure; for flows that report an
// error instead of throwing (a task cannot carry the exception itself).
template<class Reply>
struct RequestOutcome {
    std::optional<Reply> reply;
    std::exception_ptr failure;

    bool ok() const { return !failure; }
    QString failureText() const { return failure ? vornDescription(failure) : QString(); }
    // The reply status of a failure the server answered, else 0.
    qint64 httpStatus() const
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const VORNClientError& error) {
            return error.errorCase() == VORNClientError::Case::http ? error.status() : 0;
        } catch (...) {
        }
        return 0;
    }
};

template<class Reply>
QCoro::Task<RequestOutcome<Reply>> outcomeOf(QCoro::Task<Reply> request)
{
    RequestOutcome<Reply> outcome;
    try {
        outcome.reply = co_await request;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Only whether a request failed, and why.
struct RequestFailure {
    std::exception_ptr error;
};

template<class Reply>
QCoro::Task<RequestFailure> failureOf(QCoro::Task<Reply> request)
{
    auto outcome = outcomeOf(std::move(request));
    const RequestOutcome<Reply> result = co_await outcome;
    co_return RequestFailure{result.failure};
}
