/*
 * Keeps one wording for the missing input format, raised from several places.
 */
#include "AskAI/VoiceAudioError.h"

VoiceAudioError VoiceAudioError::unsupportedFormat()
{
    return VoiceAudioError(QStringLiteral("The audio device offers no usable input format."));
}
