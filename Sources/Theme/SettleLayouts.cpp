/*
 * Delivers pending layout requests to all receivers, once per level; `upTo` itself is not counted.
 */
#include "Theme/SettleLayouts.h"

#include <QCoreApplication>
#include <QWidget>

void settleLayouts(const QWidget* from, const QWidget* upTo)
{
    for (const QWidget* above = from; above && above != upTo; above = above->parentWidget())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
