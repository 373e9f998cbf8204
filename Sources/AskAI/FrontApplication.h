#pragma once

#include <QString>

#include <optional>

// The name of the application in front, for the {app} placeholder: the
// active window's process name (its _NET_WM_PID's /proc comm), else its
// WM_CLASS class. Nothing under Wayland, without X or when no window is active.
namespace FrontApplication {

std::optional<QString> name();

}
