#pragma once

#include <QList>
#include <QString>

#include <optional>

// The coding tools whose default model the server keeps and whose launch
// commands the Integrations screen shows, in the order the screen lists them.
enum class IntegrationTool { claude, codex, dsh, opencode, openclaw, hermes, pi, vibe, copilot };

namespace IntegrationTools {

const QList<IntegrationTool>& all();
// The raw value ("codex"); also the word after `launch` for most tools.
QString id(IntegrationTool tool);
std::optional<IntegrationTool> fromId(const QString& id);
// The localised display name.
QString title(IntegrationTool tool);
// The name of the tool's image; the two letters drawn when it has none.
QString iconAsset(IntegrationTool tool);
QString monogram(IntegrationTool tool);

}

// One copyable shell command of a tool panel; no caption means the default one.
struct LauncherCommand {
    std::optional<QString> caption;
    QString command;
    bool operator==(const LauncherCommand&) const = default;
};
