#pragma once

#include "Theme/Components/RowBase.h"

// A settings row whose content the caller builds; the row adds 14 points left and
// right, `verticalPadding` above and below, and its separator.
class FreeRow : public RowBase {
    Q_OBJECT
public:
    FreeRow(bool isLast, qreal verticalPadding, QWidget* content, QWidget* parent = nullptr);
};
