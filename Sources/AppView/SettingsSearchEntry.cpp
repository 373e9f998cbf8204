/*
 * Builds an entry's id from its raw keys, and its visible texts through SettingsSearch::text on
 * every call, keeping no result.
 */
#include "AppView/SettingsSearchEntry.h"

#include "AppView/SettingsSearch.h"

QString SettingsSearchEntry::id() const
{
    // Joins a copy, so pathKeys stays unchanged: path keys a and b with label key c give a:b:c.
    return (QStringList(pathKeys) << labelKey).join(QLatin1Char(':'));
}

QString SettingsSearchEntry::label() const
{
    return SettingsSearch::text(labelKey);
}

QString SettingsSearchEntry::breadcrumb() const
{
    QStringList texts;
    for (const QString& key : pathKeys)
        texts << SettingsSearch::text(key);
    return texts.join(QStringLiteral(" \u203A "));
}
