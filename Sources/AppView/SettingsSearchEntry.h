#pragma once

#include "AppView/AppSection.h"
#include "AppView/AskAIPage.h"

#include <QString>
#include <QStringList>

#include <optional>

// One searchable setting: its label and breadcrumb keys (the keys under which its
// screen shows the row and the groups around it), where it lives, and extra
// English words it is found by.
struct SettingsSearchEntry {
    QString labelKey;
    AppSection section = AppSection::status;
    // The Ask AI sub-page that holds the setting; none for the screen's top page.
    std::optional<AskAIPage> askAIPage;
    // Outermost first; the first is always the section's title key.
    QStringList pathKeys;
    QString aliases;

    // The path keys and the label key joined with ":"; unique across the index.
    QString id() const;
    QString label() const;
    // The texts of the path keys joined with " › ".
    QString breadcrumb() const;

    bool operator==(const SettingsSearchEntry&) const = default;
};
