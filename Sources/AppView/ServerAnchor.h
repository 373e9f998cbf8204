#pragma once

#include <QString>

#include <optional>

// Places on the Server screen that other screens ask the main window to scroll
// to. The raw value is the scroll identifier of the group on that screen.
enum class ServerAnchor { defaultProfile, usageHistory };

namespace ServerAnchors {

QString rawValue(ServerAnchor anchor);
std::optional<ServerAnchor> fromRawValue(const QString& raw);

}
