#pragma once

// The microphone permission as the Ask AI settings show it.
enum class AskAIMicrophoneState { notDetermined, authorized, denied };
