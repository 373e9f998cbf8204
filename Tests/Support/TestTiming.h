#pragma once

#include <chrono>

// Waits in tests scale with VORN_TEST_TIME_FACTOR (default 1) for slow machines.
std::chrono::milliseconds scaledTimeout(std::chrono::milliseconds base);
