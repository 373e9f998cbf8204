/*
 * Looks up the template a profile came from, requiring both the source name and the whole settings
 * map to match.
 */
#include "Net/DTO/ProfileDTO.h"

std::optional<ProfileDTO> ProfileDTO::matchingTemplate(const QList<ProfileDTO>& templates) const
{
    if (!sourceTemplate)
        return std::nullopt;
    const AnyCodable::Map own = settings.value_or(AnyCodable::Map());
    for (const ProfileDTO& candidate : templates) {
        if (candidate.name == *sourceTemplate && candidate.settings.value_or(AnyCodable::Map()) == own)
            return candidate;
    }
    return std::nullopt;
}
