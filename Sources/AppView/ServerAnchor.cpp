/*
 * Maps the Server screen's anchors to their scroll identifiers and back.
 */
#include "AppView/ServerAnchor.h"

namespace ServerAnchors {

QString rawValue(ServerAnchor anchor)
{
    switch (anchor) {
    case ServerAnchor::defaultProfile:
        return QStringLiteral("server.defaultProfile");
    case ServerAnchor::usageHistory:
        return QStringLiteral("server.usageHistory");
    }
    return {};
}

// Inverts rawValue by trying each listed anchor, so the strings are written once. A new enumerator
// must join this list too, or its identifier gives nullopt.
std::optional<ServerAnchor> fromRawValue(const QString& raw)
{
    for (const ServerAnchor anchor : {ServerAnchor::defaultProfile, ServerAnchor::usageHistory})
        if (rawValue(anchor) == raw)
            return anchor;
    return std::nullopt;
}

}
