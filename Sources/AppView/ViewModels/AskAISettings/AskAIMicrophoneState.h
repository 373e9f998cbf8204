#pragma once

#include "AskAI/MicrophoneAccess.h"

// The microphone permission as the Ask AI settings show it.
using AskAIMicrophoneState = MicrophoneAccess::State;
