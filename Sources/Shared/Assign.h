#pragma once

#include <QObject>

#include <utility>

// Stores `value` in `field` only when it differs, and tells whether it did,
// so that a model announces real changes only.
template<typename T>
bool assign(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

// The same, emitting `changed` of `object` after a real change.
template<typename Object, typename T, typename Signal>
void assign(Object* object, T& field, T value, Signal changed)
{
    if (assign(field, std::move(value)))
        emit(object->*changed)();
}
