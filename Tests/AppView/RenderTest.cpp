/*
 * Draws the update sheet and the main window into PNG files at 1x and 2x, and checks a few facts
 * about what was drawn. Each test puts an Appearance in scope, builds the widget under it, brings
 * it into a state and hands it to renderToFiles, which lets the layout settle before drawing. The
 * returned 1x image can then be sampled for its number of colours, which tells a drawn picture
 * from a blank one. Images in the release notes come from a local server, so the tests wait for
 * them to load or fail before drawing.
 */
#include "AppViewFixture.h"
#include "FakeUpdateController.h"
#include "ImageServer.h"

#include "AppView/AppView.h"
#include "AppView/ReleaseNotesImageView.h"
#include "AppView/UpdateConfirmationSheet.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Theme/Appearance.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The window is reviewed in the two plain schemes.
const Look windowLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// The folder is a macro that the build has to define as a string literal, since QStringLiteral
// takes it at compile time. mkpath also succeeds when the folder exists, so calling this for each
// file is fine.
QString renderDir()
{
    const QString dir = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(dir);
    return dir;
}

// Writes the widget at 1x and 2x; returns the 1x image.
QImage renderToFiles(QWidget* widget, const QString& name)
{
    // Layouts settle over a few passes of posted layout requests.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    const QImage plain = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Twice the pixels with a ratio of 2 keeps the widget's own coordinates: a 920x600 window
    // fills 1840x1200 pixels. Without the ratio it would cover only the top left quarter. The fill
    // is needed because a new pixmap starts with undefined content.
    QPixmap hiDpi(widget->size() * 2);
    hiDpi.setDevicePixelRatio(2);
    hiDpi.fill(Qt::transparent);
    widget->render(&hiDpi);
    EXPECT_TRUE(plain.save(renderDir() + "/" + name + ".png"));
    EXPECT_TRUE(hiDpi.toImage().save(renderDir() + "/" + name + "@2x.png"));
    return plain;
}

// Looks at every third pixel in both directions, about 61,400 points for a 920x600 image. A blank
// image gives 1, so the thresholds in the tests need only be well above that.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// A stand-in screenshot: a soft gradient with a window-like card.
QImage screenshot(QColor from, QColor to, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wash(0, 0, size.width(), size.height());
    wash.setColorAt(0, from);
    wash.setColorAt(1, to);
    painter.fillRect(image.rect(), wash);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.setPen(Qt::NoPen);
    // For an 800x500 image the card starts at (96, 75) and measures 608x350.
    painter.drawRoundedRect(QRectF(size.width() * 0.12, size.height() * 0.15, size.width() * 0.76, size.height() * 0.7), 10, 10);
    return image;
}

// The markers %1 to %3 take the image addresses, so no other percent sign followed by a digit may
// be added. The text is read as Latin-1 and has to stay within it.
const char* releaseNotes = R"notes(## What's new
- **Faster model loading**: models in the library load up to twice as fast.
- The status screen shows the memory guard's tier and the cache size.
- New `vorn status --json` output for scripts.

<p align="center"><img src="%1" alt="The new status screen"> <img src='%2' alt="Models library"></p>

### Fixes
1. The tray menu no longer shows a stale model after an unload.
2. Downloads resume after the network comes back.

<p><img src="%3" alt="Benchmark results (image missing)"></p>

| Model | Before | After |
|:------|-------:|------:|
| 7B Q4 | 4.1 s | 1.9 s |
| 70B Q4 | 38 s | 17 s |

> Upgrading from 1.x? Your settings are kept.

```sh
vorn status --json | jq .state
```

- [x] Signed release
- [ ] Intel builds

See the [full changelog](https://releases.test/changelog) for details.)notes";

}

TEST(AppViewRender, UpdateSheetWithNotesAndImages)
{
    TempHome home;
    ImageServer server;
    server.add("status", screenshot(QColor(90, 140, 255), QColor(150, 90, 230), {800, 500}));
    server.add("models", screenshot(QColor(60, 200, 150), QColor(40, 120, 200), {800, 500}));
    for (const Look& look : windowLooks) {
        Appearance appearance(look.scheme, false);
        FakeUpdateController updates;
        // Passing the three addresses in one arg call replaces all the markers in a single pass,
        // so a percent sequence inside an address is not taken for a marker. No image was added
        // under the third name, which makes that one fail.
        AvailableUpdate update{"2.4.0", QString("148.2 MB"),
                               QString::fromLatin1(releaseNotes)
                                   .arg(server.url("status.png").toString(), server.url("models.png").toString(),
                                        server.url("missing.png").toString()),
                               QUrl("https://releases.test/v2.4.0"), QUrl("https://releases.test/vorn-2.4.0.tar.zst")};
        updates.setState(UpdateCheckState::available(update));
        UpdateConfirmationSheet sheet(update, updates, [] {}, [] {});
        sheet.show();
        const QList<ReleaseNotesImageView*> images = sheet.findChildren<ReleaseNotesImageView*>();
        // The indexes below rely on the views being found in the order of the notes.
        ASSERT_EQ(images.size(), 3);
        ASSERT_TRUE(waitUntil([&] {
            return std::none_of(images.begin(), images.end(),
                                [](auto* view) { return view->phase() == ReleaseNotesImageView::Phase::loading; });
        }));
        EXPECT_EQ(images[0]->phase(), ReleaseNotesImageView::Phase::loaded);
        EXPECT_EQ(images[1]->phase(), ReleaseNotesImageView::Phase::loaded);
        EXPECT_EQ(images[2]->phase(), ReleaseNotesImageView::Phase::failed);
        const QImage image = renderToFiles(&sheet, QStringLiteral("update-sheet-") + look.name);
        EXPECT_GT(distinctColours(image), 40);

        updates.setState(UpdateCheckState::ready(update));
        updates.setLastError(QString("No installable DMG was attached to this release."));
        renderToFiles(&sheet, QStringLiteral("update-sheet-ready-error-") + look.name);
        auto* notes = sheet.findChild<QScrollArea*>("release-notes");
        ASSERT_NE(notes, nullptr);
        // The notes are longer than their visible area, so the end is drawn separately to show the
        // lower blocks.
        notes->verticalScrollBar()->setValue(notes->verticalScrollBar()->maximum());
        renderToFiles(&sheet, QStringLiteral("update-sheet-notes-end-") + look.name);
    }
}

// Leaves out the notes and both optional values; the sheet has to be built and drawn without them.
TEST(AppViewRender, UpdateSheetWithoutNotes)
{
    TempHome home;
    Appearance appearance(Appearance::Scheme::light, false);
    FakeUpdateController updates;
    AvailableUpdate update{"2.4.1", std::nullopt, QString(), QUrl("https://releases.test/v2.4.1"), std::nullopt};
    UpdateConfirmationSheet sheet(update, updates, [] {}, [] {});
    sheet.show();
    renderToFiles(&sheet, "update-sheet-empty-light");
}

TEST(AppViewRender, MainWindowWithSidebarPlaceholderAndSearch)
{
    for (const Look& look : windowLooks) {
        Appearance appearance(look.scheme, false);
        AppViewFixture app;
        AppView window(*app.services);
        window.show();
        const QImage sidebar = renderToFiles(&window, QStringLiteral("main-window-") + look.name);
        // The test never resizes the window, so this is its own starting size. The grabbed image
        // is measured in device pixels, so the check also needs a screen ratio of 1.
        EXPECT_EQ(sidebar.size(), QSize(920, 600));
        EXPECT_GT(distinctColours(sidebar), 30);

        window.searchField()->setText("memory");
        renderToFiles(&window, QStringLiteral("main-window-search-") + look.name);

        window.searchField()->setText("send enter");
        // Acts on the result highlighted by the search, so the search text has to be set first.
        window.viewModel().openHighlightedSetting();
        renderToFiles(&window, QStringLiteral("main-window-askai-page-") + look.name);

        window.searchField()->setText("xyzzy");
        renderToFiles(&window, QStringLiteral("main-window-no-results-") + look.name);
    }
}
