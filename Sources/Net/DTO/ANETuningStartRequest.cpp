#include "Net/DTO/ANETuningStartRequest.h"

ANETuningStartRequest ANETuningStartRequest::make(QString modelId, qint64 sequenceLength, const Overrides& overrides)
{
    const bool cpu = overrides.allowCpu;
    ANETuningStartRequest request;
    request.modelId = std::move(modelId);
    request.sequenceLength = sequenceLength;
    request.repeats = 2;
    request.allowCpu = cpu;
    request.allowCpuGate = cpu && overrides.allowCpuGate;
    request.allowCpuDown = cpu && overrides.allowCpuDown;
    request.allowAneGdn = overrides.allowAneGdn;
    request.allowCpuGdn = cpu && overrides.allowAneGdn && overrides.allowCpuGdn;
    request.allowCpuSharedResource = cpu && overrides.allowCpuSharedResource;
    return request;
}
