/*
 * Supplies fixed colour pairs for icon tiles. A list is built once, on the first call of its
 * function, and later calls return a reference to that same list, so a caller may keep the
 * reference while the program runs and no list is built per tile.
 */
#include "Theme/Components/SquircleGradient.h"

const QList<QColor>& SquircleGradient::server()
{
    static const QList<QColor> stops{QColor(90, 90, 94), QColor(44, 44, 46)};
    return stops;
}

const QList<QColor>& SquircleGradient::performance()
{
    static const QList<QColor> stops{QColor(255, 204, 0), QColor(255, 149, 0)};
    return stops;
}

const QList<QColor>& SquircleGradient::models()
{
    static const QList<QColor> stops{QColor(175, 82, 222), QColor(94, 92, 230)};
    return stops;
}

const QList<QColor>& SquircleGradient::downloads()
{
    static const QList<QColor> stops{QColor(10, 132, 255), QColor(94, 92, 230)};
    return stops;
}

const QList<QColor>& SquircleGradient::quantization()
{
    static const QList<QColor> stops{QColor(255, 45, 85), QColor(175, 82, 222)};
    return stops;
}

const QList<QColor>& SquircleGradient::update()
{
    static const QList<QColor> stops{QColor(52, 199, 89), QColor(48, 179, 80)};
    return stops;
}
