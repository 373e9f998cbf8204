/*
 * Gives each memory figure its localized display name through a switch without a default case.
 */
#include "AppView/Utils/LogRecords/LogMemoryField.h"

#include "Shared/Localized.h"

namespace LogMemoryFields {

QString label(LogMemoryField field)
{
    switch (field) {
    case LogMemoryField::usage:
        return localized("logs.memory.usage", "Usage", "Memory in use by the server process");
    case LogMemoryField::watermark:
        return localized("logs.memory.watermark", "Hard watermark", "Memory level at which requests are aborted");
    case LogMemoryField::ceiling:
        return localized("logs.memory.ceiling", "Ceiling", "The memory ceiling");
    case LogMemoryField::peak:
        return localized("logs.memory.peak", "Predicted peak", "Predicted peak memory of a prefill");
    }
    // Reached only by a value outside the enumeration, since each case above returns; the label is
    // then a null string.
    return {};
}

}
