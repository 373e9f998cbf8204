/*
 * Checks how files, raw bytes and pasted data turn into an AskAIImage, which holds JPEG data and a
 * thumbnail. Most tests call makeNow directly, while the size test runs the task from make. JPEG
 * is lossy, so colours in the decoded data are compared with a tolerance through near, whereas
 * sizes and the thumbnail's alpha are compared exactly. Inputs come from fixture files or are
 * written to a temporary folder.
 */
#include "AskAI/AskAIImage.h"

#include "Support/RunTask.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString fixture(const char* name)
{
    // The macro must expand to a string literal, since it is joined to "/images/" at compile time.
    return QStringLiteral(VORN_ASKAI_FIXTURES "/images/") + QString::fromUtf8(name);
}

// Data that cannot be decoded gives a null image of size 0x0, so the size checks in the callers
// fail on it.
QImage jpegOf(const AskAIImage& image)
{
    return QImage::fromData(image.jpegData, "JPEG");
}

// Each channel may differ by up to 39: 230 against 255 passes, 215 against 255 does not. Red and
// white lie 255 apart in green and blue, so they cannot be confused.
bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40
        && std::abs(actual.blue() - expected.blue()) < 40;
}

QString photo(const QTemporaryDir& dir, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    // The size is part of the name, so several photos can share one folder without overwriting
    // each other. The files go when the QTemporaryDir is destroyed.
    const QString path = dir.filePath(QStringLiteral("photo-%1x%2.jpg").arg(size.width()).arg(size.height()));
    image.save(path, "JPEG");
    return path;
}

TEST(AskAIImage, TransparencyIsFlattenedOnWhiteButKeptInTheThumbnail)
{
    const auto image = AskAIImage::makeNow(AskAIImage::Source::file(fixture("alpha.png")), 2048);
    ASSERT_TRUE(image);
    const QImage jpeg = jpegOf(*image);
    ASSERT_EQ(jpeg.size(), QSize(60, 40));
    EXPECT_TRUE(near(jpeg.pixelColor(10, 20), Qt::red));
    // The fixture is opaque at x=10 and transparent at x=50. JPEG has no alpha channel, so the
    // transparent part must be painted over white before encoding, while the thumbnail keeps its
    // alpha of 0 there.
    EXPECT_TRUE(near(jpeg.pixelColor(50, 20), Qt::white));
    ASSERT_EQ(image->thumbnail.size(), QSize(60, 40));
    EXPECT_TRUE(image->thumbnail.hasAlphaChannel());
    EXPECT_EQ(image->thumbnail.pixelColor(50, 20).alpha(), 0);
    EXPECT_EQ(image->thumbnail.pixelColor(10, 20).alpha(), 255);
}

TEST(AskAIImage, ARotatedPhotoArrivesUpright)
{
    const auto image = AskAIImage::makeNow(AskAIImage::Source::file(fixture("rotated.jpg")), 2048);
    ASSERT_TRUE(image);
    const QImage jpeg = jpegOf(*image);
    ASSERT_EQ(jpeg.size(), QSize(20, 40));
    // A quarter turn the wrong way would also give 20x40, so the size alone proves little. The
    // colours near the top and bottom edges show that the turn went the right way.
    EXPECT_TRUE(near(jpeg.pixelColor(10, 2), Qt::yellow)) << "the stored left edge is the top";
    EXPECT_TRUE(near(jpeg.pixelColor(10, 37), Qt::blue));
    EXPECT_EQ(image->thumbnail.size(), QSize(20, 40));
}

TEST(AskAIImage, LargeImagesShrinkAndSmallOnesKeepTheirSize)
{
    QTemporaryDir dir;
    // The longer side is limited to 2048 for the JPEG and 160 for the thumbnail, keeping
    // proportions. For 4000x3000 the factors are 0.512 and 0.04, giving 2048x1536 and 160x120. For
    // 300x1200 the height decides, so the thumbnail is 40x160. Nothing is enlarged: 100x50 stays
    // as it is in both.
    const struct {
        QSize source;
        QSize jpeg;
        QSize thumbnail;
    } cases[] = {
        {{4000, 3000}, {2048, 1536}, {160, 120}},
        {{100, 50}, {100, 50}, {100, 50}},
        {{300, 1200}, {300, 1200}, {40, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.width());
        const auto image = runTask(AskAIImage::make(AskAIImage::Source::file(photo(dir, c.source)), 2048));
        ASSERT_TRUE(image);
        EXPECT_EQ(jpegOf(*image).size(), c.jpeg);
        EXPECT_EQ(image->thumbnail.size(), c.thumbnail);
    }
}

TEST(AskAIImage, WhatIsNoImageGivesNoAttachment)
{
    EXPECT_FALSE(AskAIImage::makeNow(AskAIImage::Source::file(fixture("notimage.png")), 2048));
    EXPECT_FALSE(AskAIImage::makeNow(AskAIImage::Source::file(fixture("missing.png")), 2048));
    // These bytes are a PNG signature with no picture after it, so recognising the format is not
    // enough; the image has to decode.
    EXPECT_FALSE(AskAIImage::makeNow(AskAIImage::Source::bytes(QByteArrayLiteral("\x89PNG\r\n\x1a\n")), 2048));
    const auto first = AskAIImage::makeNow(AskAIImage::Source::file(fixture("alpha.png")), 2048);
    const auto second = AskAIImage::makeNow(AskAIImage::Source::file(fixture("alpha.png")), 2048);
    // Equality does not compare content: the same file loaded twice gives two unequal images, so
    // it cannot be used to find duplicates.
    EXPECT_FALSE(*first == *second) << "every attachment is its own";
}

TEST(AskAIImage, PastedSourcesPreferFilesThenTextThenImageData)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The pixels are left unset because only the kind of source is checked, not the picture.
    QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    const QUrl alpha = QUrl::fromLocalFile(fixture("alpha.png"));
    const QUrl rotated = QUrl::fromLocalFile(fixture("rotated.jpg"));
    const QUrl text = QUrl::fromLocalFile(QStringLiteral(VORN_ASKAI_FIXTURES "/images/../../CMakeLists.txt"));

    // Files win over text, and text wins over image data. Text with image data gives no source at
    // all, so such a paste is not taken as an attachment. A file that is no image is dropped and
    // yields nothing.
    const struct {
        const char* what;
        QList<QUrl> urls;
        QString text;
        QByteArray png;
        QList<AskAIImage::Source::Kind> expected;
    } cases[] = {
        {"two image files and text", {alpha, rotated}, QStringLiteral("caption"), {},
         {AskAIImage::Source::Kind::file, AskAIImage::Source::Kind::file}},
        {"text and image data", {}, QStringLiteral("caption"), png, {}},
        {"image data alone", {}, {}, png, {AskAIImage::Source::Kind::data}},
        {"a file that is no image", {text}, {}, {}, {}},
        {"nothing", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        // Each format is set only when the row has it, so an absent one is truly missing from the
        // mime data and not present but empty.
        if (!c.urls.isEmpty())
            mime.setUrls(c.urls);
        if (!c.text.isEmpty())
            mime.setText(c.text);
        if (!c.png.isEmpty())
            mime.setData(QStringLiteral("image/png"), c.png);
        QList<AskAIImage::Source::Kind> kinds;
        for (const AskAIImage::Source& source : AskAIImage::sources(mime))
            kinds.append(source.kind);
        EXPECT_EQ(kinds, c.expected);
    }
    const QStringList drops = AskAIImage::dropTypes();
    // The position matters here, as the file list must come first; the image types may stand
    // anywhere after it.
    EXPECT_EQ(drops.first(), QStringLiteral("text/uri-list"));
    EXPECT_TRUE(drops.contains(QStringLiteral("image/png")));
    EXPECT_TRUE(drops.contains(QStringLiteral("image/jpeg")));
}

}
