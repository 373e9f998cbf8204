/*
 * Maps a stored name to its channel; "stable" has no test of its own and takes the same last
 * return as unknown text.
 */
#include "Updater/UpdateChannel.h"

std::optional<UpdateChannel> decodeUpdateChannel(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text == u"release_candidate" || text == u"beta")
        return UpdateChannel::releaseCandidate;
    if (text == u"dev" || text == u"nightly")
        return UpdateChannel::dev;
    return UpdateChannel::stable;
}
