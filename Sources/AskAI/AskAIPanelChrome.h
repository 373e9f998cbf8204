#pragma once

#include <functional>

// The edge of the Ask panel that a resize handle moves.
enum class AskAIResizeEdge { leading, trailing };

// How the panel's content and its handles reach the panel's window. The
// window makes every callback; each holds the window weakly and does nothing
// once it is gone.
struct AskAIPanelChrome {
    std::function<void(double height)> heightChanged;
    std::function<void()> beginResize;
    std::function<void(AskAIResizeEdge)> resize;
    std::function<void(AskAIResizeEdge)> endResize;
    std::function<void()> resetPosition;
    std::function<void()> resetWidth;
};
