#pragma once

// The user's answer not to be asked again about the shell path
// (`cli-path-prefs.json` in the application-support folder).
struct CLIPathPrefs {
    bool suppressShellPathPrompt = false;

    bool operator==(const CLIPathPrefs&) const = default;
};
