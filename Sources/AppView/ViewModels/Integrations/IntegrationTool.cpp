/*
 * Describes each coding tool through one constant table and a switch for the localised titles. The
 * id, image name and monogram are read from the table by using the enum value as an index, while
 * the list of tools and the lookup by id walk the table from its start. Table order therefore
 * decides both the order of the list and whether the indexed lookups hit the right row.
 */
#include "AppView/ViewModels/Integrations/IntegrationTool.h"

#include "Shared/Localized.h"

namespace IntegrationTools {

namespace {

struct Entry {
    IntegrationTool tool;
    const char* id;
    const char* asset;
    const char* monogram;
};

// Must hold one row per enumerator, in the enum's order: codex has the value 1, so its row must be
// entries[1].
const Entry entries[] = {
    {IntegrationTool::claude, "claude", "IntegrationClaude", "CC"},
    {IntegrationTool::codex, "codex", "IntegrationCodex", "Cx"},
    {IntegrationTool::dsh, "dsh", "IntegrationDsh", "DS"},
    {IntegrationTool::opencode, "opencode", "IntegrationOpenCode", "OC"},
    {IntegrationTool::openclaw, "openclaw", "IntegrationOpenClaw", "Cl"},
    {IntegrationTool::hermes, "hermes", "IntegrationHermes", "H"},
    {IntegrationTool::pi, "pi", "IntegrationPi", "\u03c0"},
    {IntegrationTool::vibe, "vibe", "IntegrationVibe", "MV"},
    {IntegrationTool::copilot, "copilot", "IntegrationCopilot", "Co"},
};

const Entry& entry(IntegrationTool tool)
{
    // No range check: a value cast from an integer outside the enum would read past the table.
    return entries[static_cast<int>(tool)];
}

}

const QList<IntegrationTool>& all()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<IntegrationTool> tools = [] {
        QList<IntegrationTool> list;
        for (const Entry& e : entries)
            list.append(e.tool);
        return list;
    }();
    return tools;
}

QString id(IntegrationTool tool)
{
    return QString::fromLatin1(entry(tool).id);
}

// The match is exact and case-sensitive: "codex" finds the tool, "Codex" gives nullopt.
std::optional<IntegrationTool> fromId(const QString& id)
{
    for (const Entry& e : entries) {
        if (id == QLatin1String(e.id))
            return e.tool;
    }
    return std::nullopt;
}

QString title(IntegrationTool tool)
{
    switch (tool) {
    case IntegrationTool::claude: return localized("integrations.tool.claude", "Claude Code");
    case IntegrationTool::codex: return localized("integrations.tool.codex", "Codex");
    case IntegrationTool::dsh: return localized("integrations.tool.dsh", "DeepSeek Harness");
    case IntegrationTool::opencode: return localized("integrations.tool.opencode", "OpenCode");
    case IntegrationTool::openclaw: return localized("integrations.tool.openclaw", "OpenClaw");
    case IntegrationTool::hermes: return localized("integrations.tool.hermes", "Hermes Agent");
    case IntegrationTool::pi: return localized("integrations.tool.pi", "Pi");
    case IntegrationTool::vibe: return localized("integrations.tool.vibe", "Mistral Vibe");
    case IntegrationTool::copilot: return localized("integrations.tool.copilot", "Copilot CLI");
    }
    // Reached only by a value that is none of the enumerators; the title is then empty.
    return {};
}

QString iconAsset(IntegrationTool tool)
{
    return QString::fromLatin1(entry(tool).asset);
}

QString monogram(IntegrationTool tool)
{
    // UTF-8 here, unlike the ASCII ids and assets: the pi sign takes two bytes, which Latin-1
    // would turn into two wrong characters.
    return QString::fromUtf8(entry(tool).monogram);
}

}
