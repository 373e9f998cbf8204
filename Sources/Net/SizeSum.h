#pragma once

#include <QtGlobal>

#include <limits>

// Adds byte counts sent by the server without overflowing: a sum that would pass
// the largest qint64 stays there (and the smallest, for negative figures), so
// one absurd figure cannot wrap a total into a small or negative number.
inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

template<class Range, class Size>
qint64 saturatingSum(const Range& items, Size sizeOf)
{
    qint64 sum = 0;
    for (const auto& item : items)
        sum = saturatingAdd(sum, sizeOf(item));
    return sum;
}
