#include "AskAI/TalkAIPanelGeometry.h"

#include <algorithm>

namespace TalkAIPanelGeometry {

using AskAIPanelGeometry::Rect;
using AskAIPanelGeometry::Screen;

std::optional<Rect> frameForShow(const QList<Screen>& screens, QPointF pointer, qsizetype mainIndex,
                                 const std::optional<AskAIPanelPosition>& saved, double panelWidth)
{
    qsizetype chosen = -1;
    QPointF anchor;
    if (saved) {
        anchor = QPointF(saved->x + panelWidth / 2, saved->y);
        // One point below the top edge, which a screen's rectangle holds.
        const QPointF inside(anchor.x(), anchor.y() - 1);
        for (qsizetype index = 0; index < screens.size() && chosen < 0; ++index)
            if (screens[index].frame.contains(inside))
                chosen = index;
    }
    if (chosen < 0) {
        // A saved position on no screen (a display was removed) stays saved; it is only not used.
        chosen = AskAIPanelGeometry::screenUnderPointer(screens, pointer, mainIndex);
        if (chosen < 0)
            return std::nullopt;
        const Rect& visible = screens[chosen].visibleFrame;
        anchor = QPointF(visible.midX(), visible.maxY() - 0.2 * visible.height);
    }
    const Rect& visible = screens[chosen].visibleFrame;
    // The upper limits win where the card is larger than the visible frame.
    const double x = std::min(std::max(anchor.x() - width / 2, visible.x), visible.maxX() - width);
    const double y = std::min(std::max(anchor.y() - height, visible.y), visible.maxY() - height);
    return Rect{x, y, width, height};
}

AskAIPanelPosition savedPosition(const Rect& frame, double panelWidth)
{
    return {frame.midX() - panelWidth / 2, frame.maxY()};
}

}
