/*
 * Logs the process id and reports success; nothing is done to that process.
 */
#include "Server/GPUPowerCap.h"

#include "Shared/Log.h"

bool GPUPowerCap::lift(qint32 serverPID)
{
    qCInfo(lcServer).noquote() << QStringLiteral("Vorn: no graphics-processor power cap to lift on this platform (server pid %1)").arg(serverPID);
    return true;
}
