/*
 * Picks a model's title and sorts models by favourite flag, title and input position. Titles and
 * flags are gathered once, positions are sorted by them, and the result is built from the
 * positions.
 */
#include "Theme/ModelOrdering.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

QString modelTitle(const ModelDTO& model)
{
    // Only presence is tested, so a display name that is present but empty still wins.
    if (model.displayName)
        return *model.displayName;
    if (model.settings && model.settings->displayName)
        return *model.settings->displayName;
    return model.id;
}

QList<ModelDTO> sortModelsByName(const QList<ModelDTO>& models)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<QString> titles;
    QList<bool> favourites;
    for (const ModelDTO& model : models) {
        titles.append(modelTitle(model));
        favourites.append(model.isFavorite.value_or(false));
    }
    // For titles "b", "A", "a" with no favourites, 0, 1, 2 becomes 1, 2, 0: the tie between "A"
    // and "a" goes to the earlier position.
    QList<qsizetype> order(models.size());
    std::iota(order.begin(), order.end(), 0);
    // The position breaks ties, so the order is total and stable.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (favourites[a] != favourites[b])
            return favourites[a];
        const int byTitle = collator.compare(titles[a], titles[b]);
        if (byTitle != 0)
            return byTitle < 0;
        return a < b;
    });
    QList<ModelDTO> sorted;
    sorted.reserve(models.size());
    for (const qsizetype position : order)
        sorted.append(models[position]);
    return sorted;
}
