#pragma once

// The test harness marks the processes it starts with the variable
// VORN_TEST_HARNESS (any value, even empty). Such a process leaves the user's
// environment alone: no command-line shim or path prompt, no control socket.
struct TestHarness {
    static constexpr const char* variable = "VORN_TEST_HARNESS";
    static bool isActive();
};
