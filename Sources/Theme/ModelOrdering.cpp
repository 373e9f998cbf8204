#include "Theme/ModelOrdering.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

QList<qsizetype> modelDisplayOrder(const QList<ModelSortKey>& keys)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (keys[a].isFavorite != keys[b].isFavorite)
            return keys[a].isFavorite;
        const int byTitle = collator.compare(keys[a].title, keys[b].title);
        if (byTitle != 0)
            return byTitle < 0;
        return a < b;
    });
    return order;
}
