#pragma once

// The weight of a floating panel's translucent backdrop.
enum class GlassStrength { regular, strong };
