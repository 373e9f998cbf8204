// The symbol table and how symbols are drawn.
#include "Theme/SymbolIcon.h"
#include "Theme/SymbolView.h"

#include <gtest/gtest.h>

namespace {

TEST(SymbolIcon, EverySymbolOfTheTableHasAnIcon)
{
    for (const char* name : {"chevron.right", "arrow.up.right.square", "checkmark", "document.on.document",
                             "exclamationmark.triangle.fill", "checkmark.circle.fill", "info.circle",
                             "arrow.up.left.and.arrow.down.right", "speedometer"}) {
        const QPixmap icon = SymbolIcon::pixmap(QString::fromLatin1(name), 16, Qt::red, 1.0);
        // Stops at the first name without an icon, since a null pixmap has no pixels to search.
        ASSERT_FALSE(icon.isNull()) << name;
        const QImage image = icon.toImage();
        // One fully opaque, pure red pixel proves that the icon was drawn in the asked colour.
        // Partly transparent edge pixels do not count, and both loops stop at the first hit.
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) == 255 && QColor(image.pixel(x, y)) == QColor(Qt::red);
        EXPECT_TRUE(painted) << name;
    }
    // An unknown name has to give a null pixmap, which is what makes the check above able to fail.
    EXPECT_TRUE(SymbolIcon::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::red, 1.0).isNull());
}


// The alpha values a symbol leaves, sorted: the same ink wherever it is placed.
QList<int> inkOf(const QImage& image)
{
    // Transparent pixels are left out, so images of different sizes can be compared.
    QList<int> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const int alpha = qAlpha(image.pixel(x, y)); alpha > 0)
                ink.append(alpha);
    std::sort(ink.begin(), ink.end());
    return ink;
}

QImage drawnSymbol(const QString& symbol, qreal points)
{
    SymbolView view(symbol, points, fixedColor(Qt::white));
    view.resize(view.sizeHint());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's background out of the image;
    // otherwise inkOf would count it as ink.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The mean alpha of the picture, from 0 to 1: 50 opaque pixels in a 10 by 10 image give 0.5.
double coverage(const QString& symbol, qreal points)
{
    const QImage image = SymbolIcon::pixmap(symbol, points, Qt::white, 1.0).toImage();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y)) / 255.0;
    return sum / (image.width() * image.height());
}

// A symbol asked within a point of its own grid is drawn on that grid, never
// scaled by a fraction (which would draw its lines soft).
TEST(SymbolIcon, SmallSymbolsStayOnTheirPixelGrid)
{
    // Halves go down here: 10.5 has to be drawn as 10, and 14.4 as 14.
    const struct {
        const char* symbol;
        qreal asked;
        qreal grid;
    } cases[] = {{"document.on.document", 10.5, 10}, {"checkmark", 10.5, 10}, {"arrow.up.right.square", 14.4, 14},
                 {"checkmark.circle.fill", 11.4, 11}, {"arrow.up.circle", 15.4, 15}};
    for (const auto& c : cases) {
        const QString symbol = QString::fromLatin1(c.symbol);
        const QImage onGrid = SymbolIcon::pixmap(symbol, c.grid, Qt::white, 1.0).toImage();
        EXPECT_EQ(inkOf(drawnSymbol(symbol, c.asked)), inkOf(onGrid)) << c.symbol << " at " << c.asked;
    }
}

TEST(SymbolIcon, TheSuccessMarkIsFilledAndTheTickIsBare)
{
    // The two limits leave a gap between them, so the filled disc and the bare stroke cannot both
    // pass by being nearly alike.
    EXPECT_GT(coverage(QStringLiteral("checkmark.circle.fill"), 11), 0.5);
    EXPECT_LT(coverage(QStringLiteral("checkmark"), 11), 0.3);
}

}
