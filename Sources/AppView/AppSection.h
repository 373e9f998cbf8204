#pragma once

#include <QList>
#include <QString>

#include <optional>

// The sections of the main window, in declaration order. The identifier is the
// section's stable name: other parts of the application request a section by it.
enum class AppSection {
    server,
    status,
    appearance,
    network,
    performance,
    askAI,
    logs,
    models,
    downloads,
    integrations,
    quantization,
    throughputBench,
    accuracyBench,
    contextBench,
    security,
    about,
};

namespace AppSections {

// Every section, in declaration order.
const QList<AppSection>& all();
QString id(AppSection section);
std::optional<AppSection> fromId(const QString& id);
// "sidebar." followed by the identifier.
QString titleKey(AppSection section);
QString englishTitle(AppSection section);
// The localised title: the sidebar row's label and the screen's title.
QString title(AppSection section);
// The symbol drawn in the sidebar row.
QString symbol(AppSection section);

}
