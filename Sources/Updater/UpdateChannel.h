#pragma once

#include "Net/EnumRawValue.h"

#include <QJsonValue>

#include <array>
#include <optional>

// The release channel the user follows; which releases each admits is the
// release checker's business (stable the fewest, dev the most).
enum class UpdateChannel { stable, releaseCandidate, dev };

VORN_ENUM(UpdateChannel, {UpdateChannel::stable, "stable"}, {UpdateChannel::releaseCandidate, "release_candidate"},
          {UpdateChannel::dev, "dev"})

// Every channel, in the order screens list them.
inline constexpr std::array allUpdateChannels {UpdateChannel::stable, UpdateChannel::releaseCandidate,
                                               UpdateChannel::dev};

// A stored channel, read leniently: older names ("beta", "nightly") map to
// their channel and any other text to stable. A value that is not text gives
// none, which makes the record holding it unreadable.
std::optional<UpdateChannel> decodeUpdateChannel(const QJsonValue& value);
