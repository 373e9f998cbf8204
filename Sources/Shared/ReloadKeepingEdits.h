#pragma once

// Marks the values a view model shows while it reloads after the user's own
// save: a field the user is typing in keeps their text, and shows the reloaded
// value when they leave it. Every other value (a clear after a start, a picked
// result, a reset, an apply, another model) is the program's own and shows at once.
class ReloadKeepingEdits {
public:
    ReloadKeepingEdits() { ++depth; }
    ~ReloadKeepingEdits() { --depth; }
    ReloadKeepingEdits(const ReloadKeepingEdits&) = delete;
    ReloadKeepingEdits& operator=(const ReloadKeepingEdits&) = delete;

    // Values shown now come from such a reload.
    static bool active() { return depth > 0; }

private:
    static inline int depth = 0;
};
