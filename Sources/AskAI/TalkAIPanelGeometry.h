#pragma once

#include "AskAI/AskAIPanelGeometry.h"
#include "AskAI/AskAIPanelPosition.h"

#include <QList>
#include <QPointF>

#include <optional>

// Where the voice card goes, as pure functions in the same y-up form as the
// Ask panel's geometry. The card shares the Ask panel's saved position: its
// top-centre sits on the top-centre of the panel's remembered rectangle.
namespace TalkAIPanelGeometry {

constexpr double width = 300;
constexpr double height = 344;

// The card's frame at a show: on the saved panel's top-centre when a screen
// holds it, else centred on the screen under the pointer one fifth of the
// visible height below its top; kept inside that screen's visible frame.
// Absent only without any screen.
std::optional<AskAIPanelGeometry::Rect> frameForShow(const QList<AskAIPanelGeometry::Screen>& screens, QPointF pointer,
                                                     qsizetype mainIndex,
                                                     const std::optional<AskAIPanelPosition>& saved, double panelWidth);

// The Ask panel position a card at `frame` stands for.
AskAIPanelPosition savedPosition(const AskAIPanelGeometry::Rect& frame, double panelWidth);

}
