#pragma once

// Which models the tray's Models submenu lists besides the loaded ones.
enum class MenuBarModelScope { favorites, all };
