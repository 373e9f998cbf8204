/*
 * Checks two widgets, the strip of attached images and the list of preset suggestions, by their
 * geometry, painted pixels and signals. Each test builds its own widget, fills it through its
 * setter and gives it a size before measuring or clicking, because the positions follow from that
 * size. Clicks go in through clickWidget(), and what the widget reports is collected in a list, so
 * a missing or repeated signal shows up in the count.
 */
#include "AskAI/Views/AskAIAttachmentStrip.h"
#include "AskAI/Views/AskAISuggestionList.h"
#include "AskAI/Views/ImageThumbnail.h"

#include <QAbstractButton>

#include <algorithm>

#include "WidgetClick.h"

#include <gtest/gtest.h>

namespace {

// The fresh id is what a removal is later matched by; the size only matters for the shape of the
// thumbnail.
AskAIImage image(QSize size)
{
    AskAIImage made;
    made.id = QUuid::createUuid();
    made.thumbnail = QImage(size, QImage::Format_RGB32);
    made.thumbnail.fill(Qt::darkCyan);
    return made;
}

QList<AskAIPreset> presets(int count)
{
    QList<AskAIPreset> list;
    for (int index = 0; index < count; ++index) {
        AskAIPreset preset;
        preset.command = QStringLiteral("p%1").arg(index);
        preset.model = QStringLiteral("model-%1").arg(index);
        list << preset;
    }
    return list;
}

}

TEST(AskAIAttachmentStrip, EachRemoveButtonNamesItsOwnImage)
{
    const QList<AskAIImage> images{image({160, 120}), image({90, 160}), image({160, 160}), image({40, 40})};
    AskAIAttachmentStrip strip;
    strip.setImages(images);
    strip.adjustSize();
    const auto thumbnails = strip.findChildren<ImageThumbnail*>();
    ASSERT_EQ(thumbnails.size(), 4);
    for (const ImageThumbnail* thumbnail : thumbnails)
        EXPECT_EQ(thumbnail->size(), QSize(56, 56));
    // Four thumbnails with three gaps of 8 make 248 pixels, with no margin at either end.
    EXPECT_EQ(strip.sizeHint().width(), 4 * 56 + 3 * 8);

    QList<QUuid> removed;
    QObject::connect(&strip, &AskAIAttachmentStrip::removeRequested, [&](const QUuid& id) { removed << id; });
    // Looked up by the image's id, so the test does not depend on the order in which the children
    // are found.
    const auto second = std::find_if(thumbnails.begin(), thumbnails.end(),
                                     [&](const ImageThumbnail* t) { return t->image().id == images[1].id; });
    ASSERT_NE(second, thumbnails.end());
    auto* button = (*second)->findChild<QAbstractButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Remove image"));
    // It sits over the thumbnail's top-right corner.
    EXPECT_EQ(button->geometry().topRight(), QPoint(55, 0));
    clickWidget(button);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first(), images[1].id);
}

TEST(AskAIAttachmentStrip, ThumbnailsCropToTheCentreSquare)
{
    // A portrait picture loses (160 - 90) / 2 = 35 pixels at the top and as many at the bottom;
    // the landscape one below loses 20 on each side.
    EXPECT_EQ(ImageThumbnail::cropOf({90, 160}), QRectF(0, 35, 90, 90));
    EXPECT_EQ(ImageThumbnail::cropOf({160, 120}), QRectF(20, 0, 120, 120));
    EXPECT_EQ(ImageThumbnail::cropOf({50, 50}), QRectF(0, 0, 50, 50));
}

TEST(AskAISuggestionList, ShowsAtMostSixRowsAndReportsTheClickedRow)
{
    AskAISuggestionList list;
    list.setSuggestions(presets(7), 0);
    EXPECT_EQ(list.suggestions().size(), 6);
    list.resize(500, list.sizeHint().height());
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to get the
    // edge; the other 6 are the padding under the sixth row.
    EXPECT_EQ(list.rowRect(5).bottom() + 1 + 6, list.height());

    QList<int> chosen;
    QObject::connect(&list, &AskAISuggestionList::chosen, [&](int index) { chosen << index; });
    // The empty right-hand part of a row counts as the row.
    clickWidget(&list, QPoint(list.rowRect(2).right() - 4, list.rowRect(2).center().y()));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first(), 2);
    // Between the list's padding and the rows nothing is chosen.
    clickWidget(&list, QPoint(2, 2));
    EXPECT_EQ(chosen.size(), 1);
}

TEST(AskAISuggestionList, HighlightsOnlyTheSelectedRow)
{
    AskAISuggestionList list;
    list.resize(400, 10);
    // Returns one pixel per row, taken 3 pixels inside the right edge. The list is resized after
    // it is filled, because its height hint depends on the rows.
    const auto backgroundOfRows = [&list](int selected) {
        list.setSuggestions(presets(3), selected);
        list.resize(400, list.sizeHint().height());
        const QImage shot = list.grab().toImage();
        QList<QRgb> colours;
        for (int row = 0; row < 3; ++row)
            colours << shot.pixel(list.rowRect(row).right() - 3, list.rowRect(row).center().y());
        return colours;
    };
    const QList<QRgb> second = backgroundOfRows(1);
    EXPECT_NE(second[1], second[0]);
    EXPECT_EQ(second[0], second[2]);
    // Index 7 lies outside the three rows, so no row may be highlighted and all have the plain
    // colour seen before.
    const QList<QRgb> outside = backgroundOfRows(7);
    EXPECT_EQ(outside[0], outside[1]);
    EXPECT_EQ(outside[1], outside[2]);
    EXPECT_EQ(outside[0], second[0]);
}
