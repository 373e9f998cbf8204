/*
 * Reads both launch tokens, an unset variable giving an empty string; clearing first would lose
 * them.
 */
#include "Shared/ActivationToken.h"

#include <QtGlobal>

ActivationToken ActivationToken::fromEnvironment()
{
    return {qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), qEnvironmentVariable("DESKTOP_STARTUP_ID")};
}

void ActivationToken::clearEnvironment()
{
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}
