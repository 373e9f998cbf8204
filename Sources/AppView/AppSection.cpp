/*
 * Holds one table row per main-window section and answers lookups about a section from it. Calls
 * that start from an enum value go through info, which uses the value as an index into the table;
 * fromId goes the other way and searches the rows by identifier. The table is constant, and its
 * row order has to match the order of the enum, because both the indexing and the list from all
 * rest on it.
 */
#include "AppView/AppSection.h"

#include "Shared/Localized.h"

#include <iterator>

namespace {

struct SectionInfo {
    AppSection section;
    const char* id;
    const char* titleKey;
    const char* englishTitle;
    // A note for translators, handed to localized together with the key and the English text.
    const char* comment;
    const char* symbol;
};

constexpr SectionInfo sectionTable[] = {
    {AppSection::server, "server", "sidebar.server", "Server", "Sidebar row label / navigation title for the Server section", "server.rack"},
    {AppSection::status, "status", "sidebar.status", "Status", "Sidebar row label / navigation title for the Status section", "gauge.with.dots.needle.50percent"},
    {AppSection::appearance, "appearance", "sidebar.appearance", "Appearance", "Sidebar row label / navigation title for the Appearance section", "paintbrush"},
    {AppSection::network, "network", "sidebar.network", "Network", "Sidebar row label / navigation title for the Network section", "network"},
    {AppSection::performance, "performance", "sidebar.performance", "Performance", "Sidebar row label / navigation title for the Performance section", "bolt.fill"},
    {AppSection::askAI, "askAI", "sidebar.askAI", "Ask AI", "Sidebar row label / navigation title for the Ask AI section", "text.bubble"},
    {AppSection::logs, "logs", "sidebar.logs", "Logs", "Sidebar row label / navigation title for the Logs section", "scroll"},
    {AppSection::models, "models", "sidebar.models", "Models", "Sidebar row label / navigation title for the Models section", "cube.transparent"},
    {AppSection::downloads, "downloads", "sidebar.downloads", "Downloads", "Sidebar row label / navigation title for the Downloads section", "icloud.and.arrow.down"},
    {AppSection::integrations, "integrations", "sidebar.integrations", "Integrations", "Sidebar row label / navigation title for the Integrations section", "powerplug"},
    {AppSection::quantization, "quantization", "sidebar.quantization", "Quantization", "Sidebar row label / navigation title for the Quantization section", "sparkles"},
    {AppSection::throughputBench, "throughputBench", "sidebar.throughputBench", "Throughput", "Throughput benchmark section", "speedometer"},
    {AppSection::accuracyBench, "accuracyBench", "sidebar.accuracyBench", "Accuracy", "Accuracy benchmark section", "target"},
    {AppSection::contextBench, "contextBench", "sidebar.contextBench", "Context", "Context benchmark section", "ruler"},
    {AppSection::security, "security", "sidebar.security", "Security", "Sidebar row label / navigation title for the Security section", "lock"},
    {AppSection::about, "about", "sidebar.about", "About Vorn", "Sidebar row label / navigation title for the About section", "info.circle"},
};

// Checks the number of rows, not their order: a new section needs its row at the same position as
// its enum value, and this number raised.
static_assert(std::size(sectionTable) == 16);

const SectionInfo& info(AppSection section)
{
    // The enum values count up from 0, so appearance, the third, has the value 2 and reads the
    // third row.
    return sectionTable[static_cast<int>(section)];
}

}

namespace AppSections {

const QList<AppSection>& all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const QList<AppSection> sections = [] {
        QList<AppSection> list;
        for (const SectionInfo& entry : sectionTable)
            list.append(entry.section);
        return list;
    }();
    return sections;
}

QString id(AppSection section)
{
    return QString::fromLatin1(info(section).id);
}

std::optional<AppSection> fromId(const QString& id)
{
    // The match is exact, including case: "askAI" finds its section, while "askai" or an empty
    // text gives nullopt.
    for (const SectionInfo& entry : sectionTable) {
        if (id == QLatin1String(entry.id))
            return entry.section;
    }
    return std::nullopt;
}

QString titleKey(AppSection section)
{
    return QString::fromLatin1(info(section).titleKey);
}

QString englishTitle(AppSection section)
{
    return QString::fromLatin1(info(section).englishTitle);
}

QString title(AppSection section)
{
    const SectionInfo& entry = info(section);
    return localized(entry.titleKey, entry.englishTitle, entry.comment);
}

QString symbol(AppSection section)
{
    return QString::fromLatin1(info(section).symbol);
}

}
