#pragma once

#include <QCoroTask>

// Whether the voice assistant may listen. The desktop has no permission for
// the microphone: access counts as granted while an audio input device exists,
// and as refused while there is none (nothing to plug in is "not asked yet").
namespace MicrophoneAccess {

enum class State { notDetermined, authorized, denied };

// Read from the audio devices now; cheap enough to call when a view appears
// and each time the application becomes active. The first call loads the
// voice module; without it no microphone can be used and access is refused.
State state();

// Nothing to ask on this desktop: resumes with whether an input device exists.
QCoro::Task<bool> request();

// Opens the desktop's sound settings with the first known tool found on the
// path; false when none is installed (the caller then explains it in words).
bool openSystemSettings();

}
