#pragma once

#include <QString>

#include <optional>

// An optional text of a component counts as present only when it has characters.
inline bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}
