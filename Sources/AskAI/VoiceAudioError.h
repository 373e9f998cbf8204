#pragma once

#include "Shared/VornError.h"

// A failure of the voice session's audio: voice processing refused, no usable
// input format, a tap converter that cannot be made, a device that won't start.
class VoiceAudioError : public VornError {
public:
    using VornError::VornError;
    static VoiceAudioError unsupportedFormat();
};
