#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the library order of models needs from one model: the title the user
// sees and whether it is a favourite.
struct ModelSortKey {
    QString title;
    bool isFavorite = false;
};

// Positions of `keys` in display order: favourites first, then by title with the
// current locale's case-insensitive comparison, equal titles in input order.
QList<qsizetype> modelDisplayOrder(const QList<ModelSortKey>& keys);

// The title of a model record: its own display name, else its settings' display
// name, else its id. Works on any record with those optional fields.
template<typename Model>
QString modelTitle(const Model& model)
{
    if (model.displayName)
        return *model.displayName;
    if (model.settings && model.settings->displayName)
        return *model.settings->displayName;
    return model.id;
}

// A new list with the same models in the order of the Models screen; the input is unchanged.
template<typename Model>
QList<Model> sortModelsByName(const QList<Model>& models)
{
    QList<ModelSortKey> keys;
    keys.reserve(models.size());
    for (const Model& model : models)
        keys.append({modelTitle(model), model.isFavorite.value_or(false)});
    QList<Model> sorted;
    sorted.reserve(models.size());
    for (const qsizetype position : modelDisplayOrder(keys))
        sorted.append(models[position]);
    return sorted;
}
