#pragma once

// The panel under the tray's pictures, as far as the tray tells it: an XEmbed
// tray may publish its colours; a StatusNotifier host tells nothing.
enum class TrayShade { unknown, light, dark };
