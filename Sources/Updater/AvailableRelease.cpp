/*
 * An absent archive size gives the offer no size text and counts as 0 bytes in it.
 */
#include "Updater/AvailableRelease.h"

#include <QLocale>

AvailableUpdate AvailableRelease::offer() const
{
    std::optional<QString> sizeText;
    if (archiveSize)
        sizeText = QLocale().formattedDataSize(*archiveSize, 1, QLocale::DataSizeSIFormat);
    return {version, sizeText, notes, htmlURL, archiveURL, archiveSize.value_or(0)};
}
