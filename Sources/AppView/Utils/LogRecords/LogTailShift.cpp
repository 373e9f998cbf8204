#include "AppView/Utils/LogRecords/LogTailShift.h"

namespace {

// How many lines must agree for a match: a lone blank or repeated line proves little.
constexpr qsizetype matchRun = 3;

bool runsAgree(const QStringList& a, qsizetype from, const QStringList& b, qsizetype at)
{
    const qsizetype run = std::min({matchRun, a.size() - from, b.size() - at});
    if (run <= 0)
        return false;
    for (qsizetype i = 0; i < run; ++i) {
        if (a[from + i] != b[at + i])
            return false;
    }
    return true;
}

}

std::optional<qsizetype> LogTailShift::between(const QStringList& earlier, const QStringList& later)
{
    if (earlier.isEmpty() || later.isEmpty())
        return std::nullopt;
    // The usual slide: the later tail starts somewhere inside the earlier one.
    for (qsizetype dropped = 0; dropped < earlier.size(); ++dropped) {
        if (runsAgree(earlier, dropped, later, 0))
            return -dropped;
    }
    // More lines fetched: the earlier tail starts somewhere inside the later one.
    for (qsizetype added = 1; added < later.size(); ++added) {
        if (runsAgree(later, added, earlier, 0))
            return added;
    }
    return std::nullopt;
}
