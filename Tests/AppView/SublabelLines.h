#pragma once

#include "Theme/Components/Row.h"
#include "Theme/ThemeText.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

// The lines `text` needs at `width` in `font`, with no limit on their number.
inline int linesNeeded(const QString& text, const QFont& font, int width)
{
    const ThemeText unlimited(text, font, themeColor(&VORNTheme::text));
    const QFontMetrics metrics(font);
    return (unlimited.heightForWidth(width) + metrics.leading()) / metrics.lineSpacing();
}

// Every shown sublabel of a settings row under `root` has the room of as many
// lines as its text needs at its width, at most two, inside its row: only a
// text longer than two lines is cut, and it is cut at the end of the second.
inline void expectSublabelsShowTheirLines(QWidget& root, const char* place)
{
    int checked = 0;
    QList<Row*> rows = root.findChildren<Row*>();
    if (auto* self = qobject_cast<Row*>(&root))
        rows.prepend(self);
    for (Row* row : rows) {
        ThemeText* sublabel = row->sublabelText();
        if (!sublabel || !sublabel->isVisibleTo(&root) || sublabel->text().isEmpty())
            continue;
        ++checked;
        const QFontMetrics metrics(sublabel->font());
        const int needed = linesNeeded(sublabel->text(), sublabel->font(), sublabel->width());
        const int room = (sublabel->height() + metrics.leading()) / metrics.lineSpacing();
        EXPECT_EQ(room, std::min(2, needed))
            << place << ": \"" << sublabel->text().toStdString() << "\" at " << sublabel->width() << " px";
        const QRect inRow(sublabel->mapTo(row, QPoint(0, 0)), sublabel->size());
        EXPECT_TRUE(row->rect().contains(inRow)) << place << ": \"" << sublabel->text().toStdString()
                                                 << "\" reaches out of its row";
    }
    EXPECT_GT(checked, 0) << place << ": no sublabel shown";
}
