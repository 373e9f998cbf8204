#pragma once

// The saved anchor of the Ask panel in screen coordinates: its left and top edges.
struct AskAIPanelPosition {
    double x = 0;
    double y = 0;

    bool operator==(const AskAIPanelPosition&) const = default;
};
