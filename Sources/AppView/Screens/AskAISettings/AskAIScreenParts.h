#pragma once

#include "AppView/Screens/AskAISettings/AskAIScreen.h"

// The application's parts of the Ask AI settings screen: the voice section and
// its advanced page, the presets page and the text assistant's system prompt
// field, each wired to the screen's shared state and rows.
namespace AskAIScreenParts {

AskAIScreen::Parts standard();

}
