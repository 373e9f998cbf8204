/*
 * Gives the remembered height at the width it was measured at, and otherwise asks the estimate
 * callback, or gives zero without one.
 */
#include "Widgets/MarkdownPlaceholder.h"

void MarkdownPlaceholder::remember(int width, int height)
{
    measuredWidth = width;
    measuredHeight = height;
}

QSize MarkdownPlaceholder::sizeHint() const
{
    return {0, heightForWidth(frame.isValid() ? frame.width() : measuredWidth)};
}

int MarkdownPlaceholder::heightForWidth(int width) const
{
    if (width == measuredWidth)
        return measuredHeight;
    return estimate ? estimate(width) : 0;
}
