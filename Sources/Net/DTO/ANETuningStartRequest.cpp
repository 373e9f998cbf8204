/*
 * Derives the request to send from a copy, so the user's own choices survive while a switch they
 * depend on is off.
 */
#include "Net/DTO/ANETuningStartRequest.h"

ANETuningStartRequest ANETuningStartRequest::withOverrideDependencies() const
{
    ANETuningStartRequest sent = *this;
    sent.repeats = 2;
    sent.allowCpuGate = allowCpu && allowCpuGate;
    sent.allowCpuDown = allowCpu && allowCpuDown;
    // With allowCpu and allowCpuGdn on but allowAneGdn off, this is sent as false.
    sent.allowCpuGdn = allowCpu && allowAneGdn && allowCpuGdn;
    sent.allowCpuSharedResource = allowCpu && allowCpuSharedResource;
    return sent;
}
