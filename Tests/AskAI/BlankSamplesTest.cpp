#include "Support/BlankImage.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr QSize kViewport(320, 200);
const QColor kBackground(240, 240, 240);

// A viewport picture: `lines` rows of written text, `tileRows` of them on a
// filled tile spanning the width, as a code block shows.
QImage frame(int lines, int tileRows = 0)
{
    QImage image(kViewport, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QPainter painter(&image);
    if (tileRows > 0)
        painter.fillRect(QRect(0, 0, kViewport.width(), tileRows * 18 + 8), QColor(226, 226, 226));
    for (int line = 0; line < lines; ++line) {
        // Words: thin dark strokes along the line, as sparse as glyphs.
        for (int x = 8; x < kViewport.width() - 40; x += 14)
            painter.fillRect(QRect(x, 6 + line * 18, 3, 9), QColor(30, 30, 30));
    }
    return image;
}

struct SamplesRow {
    const char* name;
    QList<QImage> settled;  // what the viewport usually showed
    QImage sample;
    bool blank;
};

TEST(BlankSamples, ASampleIsBlankOnlyWhenFarLessIsWrittenOnItThanUsual)
{
    QList<QImage> tiles;
    QList<QImage> text;
    for (int i = 0; i < 8; ++i) {
        tiles << frame(10, 4);
        text << frame(10);
    }
    const SamplesRow rows[] = {
        // The same text, once on a code tile and then off it, is as full.
        {"text after text on a tile", tiles, frame(10), false},
        {"text on a tile after text", text, frame(10, 4), false},
        {"a heading over an empty area", text, frame(1), true},
        {"a heading over an empty area after tiles", tiles, frame(1), true},
        {"an empty tile after text", text, frame(0, 4), true},
        {"nothing at all", text, frame(0), true},
        {"half the usual text", text, frame(5), false},
    };
    for (const SamplesRow& row : rows) {
        SCOPED_TRACE(row.name);
        BlankSamples tally;
        for (const QImage& usual : row.settled)
            EXPECT_FALSE(tally.add(usual));
        EXPECT_EQ(tally.add(row.sample), row.blank);
    }
}

}
