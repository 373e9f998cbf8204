/*
 * Narrows a copy of the request to the source model's abilities, leaving the original unchanged.
 */
#include "Net/DTO/ZQStartRequest.h"

ZQStartRequest ZQStartRequest::limitedTo(const ZQModelInfo& source) const
{
    ZQStartRequest limited = *this;
    limited.preserveMtp = preserveMtp && source.hasMtpHeads;
    limited.preserveNgramTable = preserveNgramTable && source.modelType == QLatin1String("deepseek_v41");
    // Without enhanced, hadamard is dropped even if the model allows it.
    limited.hadamard = hadamard && enhanced && source.allowsZqh(zqLevel);
    limited.imatrixCachePath = imatrixCachePath.trimmed();
    return limited;
}
