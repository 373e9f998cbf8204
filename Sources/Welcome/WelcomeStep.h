#pragma once

// The pages of the first-run wizard, in their order.
enum class WelcomeStep { intro, setup, complete };
