#pragma once

#include <functional>

class AppServices;

// What the application shell needs of the Ask AI controller: starting it once
// launching is done (it registers the global hot keys), what the two hot keys
// do (a start with "--ask" or "--talk" does the same), and the three steps it
// takes at termination, in the order they are called.
class AskAIControlling {
public:
    virtual ~AskAIControlling() = default;

    // Keeps `services` weakly; `openSettings` shows the Ask AI settings.
    virtual void start(AppServices& services, std::function<void()> openSettings) = 0;
    // Whether Ask AI, and Talk AI, are switched on: an assistant that is off
    // does nothing on its key, so a launcher action for it opens its settings.
    virtual bool askEnabled() const = 0;
    virtual bool talkEnabled() const = 0;
    // The Ask AI hot key: shows or hides the Ask AI panel.
    virtual void askShortcut() = 0;
    // The Talk AI hot key: opens the voice card, or ends its conversation.
    virtual void talkShortcut() = 0;
    // Ends any voice session, sets the voice phase to idle, hides its panel at
    // once and unregisters the voice hot key.
    virtual void tearDownVoice() = 0;
    // Writes a pending debounced preference change now.
    virtual void flushPreferences() = 0;
    // Unregisters the Ask AI hot key.
    virtual void releaseHotKey() = 0;
};
