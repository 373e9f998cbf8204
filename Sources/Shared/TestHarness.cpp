/*
 * Tests only that the variable exists, so its value never matters.
 */
#include "Shared/TestHarness.h"

#include <QtGlobal>

bool TestHarness::isActive()
{
    return qEnvironmentVariableIsSet(variable);
}
