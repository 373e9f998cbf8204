#pragma once

#include "AppView/SettingsSearchEntry.h"

#include <QList>
#include <QString>

// The index of searchable settings and its matching rule: every whitespace-separated
// token of the query must occur, ignoring case and diacritics, in the entry's
// texts in the interface language, in English or in its aliases.
namespace SettingsSearch {

// The whole index in result order; built once.
const QList<SettingsSearchEntry>& entries();
QList<SettingsSearchEntry> results(const QString& query);
// The text of an index key in the interface language, falling back to English
// and then to the key itself.
QString text(const QString& key);
// The English text of an index key, or the key itself.
QString englishText(const QString& key);
// Lower-case, without diacritics: the form both sides are compared in.
QString folded(const QString& text);

}
