#include "Shared/Localized.h"

#include <QCoreApplication>

QString localized(const char* key, const char* englishDefault, const char* comment)
{
    // Translations are keyed by the dotted key in the "vorn" context; without a
    // loaded translation Qt hands the key back, and the English default applies.
    const QString translated = QCoreApplication::translate("vorn", key, comment);
    if (translated == QLatin1String(key))
        return QString::fromUtf8(englishDefault);
    return translated;
}
