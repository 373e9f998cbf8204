#pragma once

// What the voice session's model announced it can do; both false until the
// server has announced the session.
struct RealtimeVoiceCapabilities {
    bool inputImage = false;  // the model takes images
    bool tools = false;       // the model can call functions

    bool operator==(const RealtimeVoiceCapabilities&) const = default;
};
