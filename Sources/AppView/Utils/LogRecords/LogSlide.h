#pragma once

#include <QtGlobal>

#include <algorithm>

// How a list shown before a poll (rows, or lines of text) becomes the next
// one as the log's tail slides: items leave at the top, the next ones stay,
// and everything after those is replaced by the new list's rest. A list that
// keeps nothing is rebuilt.
struct LogSlide {
    bool rebuilt = true;
    qsizetype droppedAtTop = 0;  // leading items of the old list that left
    qsizetype kept = 0;          // the old items after them, which lead the new list unchanged

    bool operator==(const LogSlide&) const = default;

    // `oldKey(i)` and `newKey(j)` are ascending and unique in each list (line
    // numbers in the file); `same(i, j)` tells whether two items are equal.
    template<typename OldKey, typename NewKey, typename Same>
    static LogSlide between(qsizetype oldCount, qsizetype newCount, OldKey oldKey, NewKey newKey, Same same)
    {
        if (oldCount == 0 || newCount == 0)
            return {};
        const auto firstNew = newKey(0);
        qsizetype low = 0;
        qsizetype high = oldCount;
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (oldKey(middle) < firstNew)
                low = middle + 1;
            else
                high = middle;
        }
        qsizetype kept = 0;
        while (low + kept < oldCount && kept < newCount && oldKey(low + kept) == newKey(kept) && same(low + kept, kept))
            ++kept;
        if (kept == 0)
            return {};
        return {false, low, kept};
    }
};
