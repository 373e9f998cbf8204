#pragma once

#include "Net/DTO/ModelDTO.h"

#include <QList>
#include <QString>

// The title a model is shown and sorted by: its own display name, else the
// display name of its settings, else its id.
QString modelTitle(const ModelDTO& model);

// A new list with the same models in the order of the Models screen: favourites
// first (an absent flag counts as not favourite), then by title with the current
// locale's case-insensitive comparison, equal titles in input order. The input
// is unchanged.
QList<ModelDTO> sortModelsByName(const QList<ModelDTO>& models);
