#pragma once

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

// The first part of a screen's column that shows (Status, Server: the hero;
// Network: its first settings section), the one a banner coming over the page
// would cover first. On a screen that gives the banner a room of its own
// (Logs), the first part below that room.
namespace FirstSection {

inline QWidget* firstShown(const QLayout* layout, const QWidget* after)
{
    bool passed = after == nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QLayout* inner = item->layout()) {
            if (QWidget* found = passed ? firstShown(inner, nullptr) : nullptr)
                return found;
            continue;
        }
        QWidget* widget = item->widget();
        if (!widget)
            continue;
        if (widget == after)
            passed = true;
        else if (passed && widget->isVisible() && widget->height() > 0)
            return widget;
    }
    return nullptr;
}

inline QWidget* of(QWidget* screen)
{
    if (!screen || !screen->layout())
        return nullptr;
    const QWidget* room = screen->findChild<QWidget*>(QStringLiteral("bannerRoom"), Qt::FindDirectChildrenOnly);
    return firstShown(screen->layout(), room);
}

// The page the banner lies over: a screen with a scroll view of its own
// (a model's settings) keeps its header above it, and the banner lies over that view.
inline QWidget* pageUnder(QWidget* screen, const QWidget* banner)
{
    const QPoint below = banner->mapToGlobal(QPoint(banner->width() / 2, banner->height() + 1));
    for (QScrollArea* area : screen ? screen->findChildren<QScrollArea*>() : QList<QScrollArea*>()) {
        const QWidget* view = area->viewport();
        if (area->isVisible() && area->widget() && view->rect().contains(view->mapFromGlobal(below))
            && view->height() > screen->height() / 2)
            return area->widget();
    }
    return screen;
}

// Whether the first part of the page lies wholly below `banner` (which lies over the page) in `window`.
inline bool belowBanner(QWidget* screen, const QWidget* banner, const QWidget& window)
{
    const QWidget* first = of(pageUnder(screen, banner));
    return first && first->mapTo(&window, QPoint(0, 0)).y() >= banner->mapTo(&window, QPoint(0, banner->height())).y();
}

}
