/*
 * Builds sheets of theme components, paints each of them in every appearance and saves the
 * pictures as PNG files, then checks single pixels against the colours of the theme. The builder
 * functions fill a column, `onCanvas` wraps that column in a widget, and `sheets` pairs each
 * builder with the name its files get. A sheet goes through `render` first, which sizes, shows and
 * grabs it, and only then through `renderHiDpi`, which relies on that size. The pixel test works
 * out the colours it expects with `composite`, since many of the theme's colours are translucent.
 */
#include "Appearance.h"
#include "Canvas.h"

#include "Support/TempHome.h"
#include "Theme/Components/CodeChip.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/GlassBackground.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/LinkRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/ScreenHeader.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolIcon.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A colourful backdrop that shows what lies under a translucent panel.
class Desktop : public QWidget {
protected:
    // The gradient is built anew from the current size, so it runs from corner to corner whatever
    // size the layout gives the widget, and the colour under a panel changes along its width.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient wash(0, 0, width(), height());
        wash.setColorAt(0, QColor(255, 120, 80));
        wash.setColorAt(1, QColor(40, 90, 220));
        painter.fillRect(rect(), wash);
    }
};

// Appends a horizontal line to the column and returns it for filling. The column's layout takes
// ownership, so callers add widgets to the line but never delete it.
QHBoxLayout* line(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    column->addLayout(row);
    return row;
}

// One line for each size, with the four kinds side by side and a disabled button at the end, so
// that a difference between the sizes shows up as a difference between two lines.
void buttons(QVBoxLayout* c)
{
    for (const auto size : {VORNButtonStyle::Size::regular, VORNButtonStyle::Size::small}) {
        auto* l = line(c);
        for (const auto kind : {VORNButtonStyle::Kind::primary, VORNButtonStyle::Kind::destructive,
                                VORNButtonStyle::Kind::normal, VORNButtonStyle::Kind::plain})
            l->addWidget(new VORNButton(QStringLiteral("Restart Server"), {kind, size}, {}));
        // Being disabled is a state of the widget and not a kind, so the loop over the kinds does
        // not reach it and it needs a button of its own.
        auto* disabled = new VORNButton(QStringLiteral("Disabled"), {VORNButtonStyle::Kind::plain, size}, {});
        disabled->setEnabled(false);
        l->addWidget(disabled);
        // The stretch takes up the width left over at the end of the line; without it the buttons
        // would be spread or widened to fill the sheet.
        l->addStretch();
    }
}

// The first line holds a field of each sort (plain, secure, numeric), the second the controls that
// pick a value: popup, segments and switches.
void inputs(QVBoxLayout* c)
{
    TextInput::Options plain;
    plain.placeholder = QStringLiteral("127.0.0.1");
    plain.width = 180;
    TextInput::Options secure;
    secure.isSecure = true;
    secure.placeholder = QStringLiteral("API key");
    secure.width = 180;
    TextInput::Options numeric;
    numeric.isNumeric = true;
    // The text given to the numeric field has to lie in this range to show an ordinary state; 8192
    // does.
    numeric.range = StepperNumber::Range{1, 262144};
    numeric.step = 64;
    numeric.suffix = QStringLiteral("tk");
    numeric.width = 130;
    numeric.mono = true;
    auto* l = line(c);
    l->addWidget(new TextInput(QString(), plain, {}));
    l->addWidget(new TextInput(QStringLiteral("secret"), secure, {}));
    l->addWidget(new TextInput(QStringLiteral("8192"), numeric, {}));
    l->addStretch();
    auto* p = line(c);
    p->addWidget(new Popup(QStringLiteral("stable"), QStringLiteral("channel"),
                           {{QStringLiteral("stable"), QStringLiteral("Stable")}, {QStringLiteral("beta"), QStringLiteral("Beta")}}, {}));
    p->addWidget(new Segmented(QStringLiteral("context"), QString(),
                               {{QStringLiteral("context"), QStringLiteral("Max Context")}, {QStringLiteral("speed"), QStringLiteral("Full Speed")}},
                               {}, QStringList{QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("speedometer")}));
    // The first argument is the key of the selected segment, not a position: 1 selects "All time"
    // because that entry carries the key 1. The keys are numbers here and strings in the control
    // before it. The middle dot is not ASCII, hence `fromUtf8` for that label.
    p->addWidget(new Segmented(1, QString(), {{0, QStringLiteral("Session")}, {1, QStringLiteral("All time")}, {2, QString::fromUtf8("Quick · 32")}}, {}));
    p->addWidget(new RowSwitch(true, {}));
    p->addWidget(new RowSwitch(false, {}));
    p->addStretch();
}

void tiles(QVBoxLayout* c)
{
    auto* l = line(c);
    const QList<std::pair<QString, QList<QColor>>> named{
        {QStringLiteral("server.rack"), SquircleGradient::server()},
        {QStringLiteral("speedometer"), SquircleGradient::performance()},
        {QStringLiteral("cube.transparent"), SquircleGradient::models()},
        {QStringLiteral("arrow.down.circle"), SquircleGradient::downloads()},
        {QStringLiteral("sparkles"), SquircleGradient::quantization()},
        {QStringLiteral("arrow.up.circle"), SquircleGradient::update()}};
    for (const auto& [symbol, gradient] : named)
        l->addWidget(new Squircle(symbol, 28, gradient));
    l->addSpacing(20);
    // The five fixed statuses come first, then a custom one, which brings its own colour and text.
    for (auto status : {StatusPill::Status::running(), StatusPill::Status::starting(), StatusPill::Status::stopping(),
                        StatusPill::Status::stopped(), StatusPill::Status::error(),
                        StatusPill::Status::custom(QColor(175, 82, 222), QStringLiteral("Update"), true)})
        l->addWidget(new StatusPill(status));
    // The same stopped status once more in the compact form, to be compared with the full pill in
    // the same picture.
    l->addWidget(new StatusPill(StatusPill::Status::stopped(), true));
    l->addStretch();
}

// The first two bars carry their own gradient. The third has no colours and so falls back to the
// accent colour, which KnownPixelsHaveTheThemeColours checks on a bar of the same kind.
void progress(QVBoxLayout* c)
{
    c->addWidget(new ProgressBar(0.35, QList<QColor>{QColor(10, 132, 255), QColor(94, 92, 230)}));
    c->addWidget(new ProgressBar(0.7, QList<QColor>{QColor(255, 45, 85), QColor(175, 82, 222)}));
    c->addWidget(new ProgressBar(0.5));
    auto* l = line(c);
    l->addWidget(new CodeChip(QStringLiteral("http://127.0.0.1:8000/v1")));
    l->addWidget(new CodeChip(QStringLiteral("sk-0123456789abcdefghijklmnopqrstuvwxyz"), 160));
    l->addWidget(new CopyIconButton(QStringLiteral("x"), {}, QStringLiteral("Copy")));
    l->addWidget(new HintLine(QStringLiteral("Changes apply after a restart."), QStringLiteral("info.circle")));
    l->addStretch();
}

// Stacks components in the order of a real settings screen. The banner gets both of its messages
// and the footer its hint, its error and its buttons, so that the optional parts are all drawn at
// once. It is meant for `onCanvas` with `asScreen` set, as the components bring their own spacing.
void settingsScreen(QVBoxLayout* c)
{
    c->addWidget(new ScreenHeader(QStringLiteral("Server"), QStringLiteral("Server settings"),
                                  QStringLiteral("Where the server listens, where it keeps its models and how it starts. "
                                                 "Changes take effect after a restart of the server.")));
    c->addWidget(new MessageBanner(QStringLiteral("The port 8000 is already used by another program."),
                                   QStringLiteral("Settings saved.")));
    c->addWidget(new SectionHeader(QStringLiteral("Network"), QStringLiteral("How other programs reach the server."),
                                   new VORNButton(QStringLiteral("Reset"), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, {})));
    TextInput::Options port;
    port.isNumeric = true;
    port.range = StepperNumber::Range{1, 65535};
    port.width = 110;
    // The group mixes the row types to show that they line up with each other: rows with a
    // sublabel, with a warning and with neither, a NavRow with a value and a dimmed one without, a
    // link and a free row.
    auto* group = new ListGroup({
        new Row(QStringLiteral("Start automatically"), QStringLiteral("Start the server when Vorn opens."), std::nullopt,
                false, new RowSwitch(true, {})),
        new Row(QStringLiteral("Port"), std::nullopt, QStringLiteral("Port 8000 is in use."), false, new TextInput(QStringLiteral("8000"), port, {})),
        new Row(QStringLiteral("Update channel"), std::nullopt, std::nullopt, false,
                new Popup(QStringLiteral("stable"), QString(), {{QStringLiteral("stable"), QStringLiteral("Stable")}}, {})),
        new NavRow(QStringLiteral("Generation"), QStringLiteral("Default profile"), false, false, {},
                   new Squircle(QStringLiteral("sparkles"), 22, SquircleGradient::quantization())),
        new NavRow(QStringLiteral("Experimental"), std::nullopt, false, true, {},
                   new Squircle(QStringLiteral("cpu"), 22, SquircleGradient::server())),
        new LinkRow(QStringLiteral("Documentation"), QStringLiteral("Guides for every setting, in the browser."),
                    QUrl(QStringLiteral("https://example.invalid/docs")), false,
                    new SymbolView(QStringLiteral("doc.text.magnifyingglass"), 16, themeColor(&VORNTheme::text))),
        new FreeRow(true, 10, new ThemeText(QStringLiteral("A free row holds whatever the screen builds."), themeFont(12),
                                            themeColor(&VORNTheme::textSecondary))),
    });
    c->addWidget(group);
    c->addWidget(new FooterBar(QStringLiteral("The server restarts to apply these changes."),
                               QStringLiteral("Could not save: the base path is not writable."),
                               {new VORNButton(QStringLiteral("Revert"), {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::regular}, {}),
                                new VORNButton(QStringLiteral("Apply"), {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular}, {})}));
}

// Returns the backdrop itself as the sheet instead of going through `onCanvas`, because the glass
// needs something colourful beneath it. The layouts make the panels children of the backdrop, so
// deleting the backdrop deletes everything.
QWidget* glassPanel()
{
    auto* desktop = new Desktop;
    auto* layout = new QHBoxLayout(desktop);
    layout->setContentsMargins(20, 20, 20, 20);
    for (auto strength : {GlassStrength::regular, GlassStrength::strong}) {
        auto* glass = new GlassBackground(strength, strength == GlassStrength::regular ? 16 : 24);
        auto* inner = new QVBoxLayout(glass);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->addWidget(new ThemeText(QStringLiteral("Ask anything"), themeFont(15, QFont::DemiBold), themeColor(&VORNTheme::text)));
        inner->addWidget(new ThemeText(QStringLiteral("A floating panel on its glass."), themeFont(12), themeColor(&VORNTheme::textSecondary)));
        // `render` shrinks the sheet to what its content asks for; the minimum keeps each panel at
        // 220 by 90 or more, large enough to see the backdrop through it.
        glass->setMinimumSize(220, 90);
        layout->addWidget(glass);
    }
    return desktop;
}

using Builder = std::function<QWidget*()>;

// A sheet of loose components, 12 points apart; `asScreen` stacks them the way a
// screen does instead, touching, with only the spacing the components bring.
QWidget* onCanvas(const std::function<void(QVBoxLayout*)>& fill, int width, bool asScreen = false)
{
    // The canvas has no parent, so whoever calls the builder owns it; the test puts it in a
    // `unique_ptr`.
    auto* canvas = new Canvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(asScreen ? QMargins(0, 0, 0, 16) : QMargins(16, 16, 16, 16));
    column->setSpacing(asScreen ? 0 : 12);
    fill(column);
    // With the width fixed, `adjustSize` in `render` can only settle the height, and wrapped texts
    // break at the same width on each run.
    canvas->setFixedWidth(width);
    return canvas;
}

// The name becomes part of the file name, so it must be unique and fit for a path. The table holds
// functions and not widgets: it is initialised before a QApplication exists, when no widget may be
// created, and each appearance needs sheets built afresh under it.
const QList<std::pair<const char*, Builder>> sheets{
    {"buttons", [] { return onCanvas(buttons, 640); }},
    {"inputs", [] { return onCanvas(inputs, 720); }},
    {"tiles-and-pills", [] { return onCanvas(tiles, 900); }},
    {"progress-and-chips", [] { return onCanvas(progress, 720); }},
    {"settings-screen", [] { return onCanvas(settingsScreen, 560, true); }},
    {"glass", [] { return glassPanel(); }},
};

// Gives the widget its size, shows it, lets the pending layout and paint events run and grabs the
// result. The widget stays shown and keeps its size, which `renderHiDpi` counts on. At a pixel
// ratio of 1 a position in the picture is the same position in the widget, and the pixel checks
// below use that.
QImage render(QWidget* widget)
{
    widget->adjustSize();
    // Wrapped texts need their height for the width the sheet really has.
    if (widget->hasHeightForWidth())
        widget->resize(widget->width(), widget->heightForWidth(widget->width()));
    widget->show();
    QCoreApplication::processEvents();
    // Resting sheets: no component keeps the focus a shown window hands out.
    if (QWidget* focused = QApplication::focusWidget(); focused && widget->isAncestorOf(focused))
        focused->clearFocus();
    // RGB32 has no alpha channel, so the pixels read later are plain opaque colours.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The same sheet painted for a HiDPI screen (device pixel ratio 2).
QImage renderHiDpi(QWidget* widget)
{
    // Twice the pixels together with a ratio of 2 leave the widget painting in its own
    // coordinates: a sheet of 640 by 100 points fills 1280 by 200 pixels.
    QPixmap pixmap(widget->size() * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap);
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Looks at every second pixel of every second row, a quarter of the picture, which is enough to
// tell a drawn sheet from a blank one: 100 by 40 pixels still give 1000 samples.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// The colour `over` shows when drawn on `under`.
QColor composite(const QColor& over, const QColor& under)
{
    // Ordinary source-over blending with the alpha of `over`; `under` is taken as opaque, and so
    // is the result. To blend several layers, start from the lowest and work upwards, as the pill
    // check does.
    const qreal a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a), over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

// Compares channel by channel, so a failure names the channel that is off. The tolerance leaves
// room for rounding in the blending and for smoothed edges.
void expectNear(const QColor& actual, const QColor& expected, int tolerance, const char* what)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
}

// Runs each TEST_P below once for every entry of `looks`, the list handed over at the end of the
// file.
class RenderTest : public ::testing::TestWithParam<Look> {};

TEST_P(RenderTest, EverySheetRendersToAFile)
{
    TempHome home;
    const Look look = GetParam();
    // Created before the first sheet is built and destroyed after the last one is gone, so
    // building and both paintings of a sheet happen under the same look.
    Appearance appearance(look.scheme, look.enhanced);
    for (const auto& [name, build] : sheets) {
        std::unique_ptr<QWidget> sheet(build());
        const QImage image = render(sheet.get());
        const QString file = QStringLiteral("%1/%2-%3.png").arg(renderDir(), QString::fromLatin1(name), QString::fromLatin1(look.name));
        // A picture that cannot be written ends the test for this look, whereas the EXPECT checks
        // after it let the remaining sheets be rendered.
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_GT(image.width(), 100) << name;
        EXPECT_GT(image.height(), 40) << name;
        // An empty sheet has hardly more than its background colour; smoothed text alone brings
        // many shades.
        EXPECT_GT(distinctColours(image), 20) << name << " looks blank";
        const QImage hiDpi = renderHiDpi(sheet.get());
        ASSERT_TRUE(hiDpi.save(QStringLiteral("%1/%2-%3@2x.png").arg(renderDir(), QString::fromLatin1(name), QString::fromLatin1(look.name))));
        EXPECT_EQ(hiDpi.size(), image.size() * 2) << name;
    }
}

// Each block below renders one small component alone and reads pixels at positions that follow
// from its fixed size. A change to such a size moves these positions too.
TEST_P(RenderTest, KnownPixelsHaveTheThemeColours)
{
    TempHome home;
    const Look look = GetParam();
    Appearance appearance(look.scheme, look.enhanced);
    const VORNTheme& theme = vornTheme();
    const QColor background = theme.windowBg;

    // The dot of a pill is its status colour, close enough to tell the system red
    // from the fixed red of enhanced readability (about 40 apart in red).
    const auto scheme = look.scheme == Appearance::Scheme::dark ? ColorScheme::dark : ColorScheme::light;
    const QColor systemRed = SystemColors::fromPalette(QApplication::palette()).systemRed;
    const QColor fixedRed = VORNTheme::enhancedReadabilityRed(scheme);
    for (auto status : {StatusPill::Status::running(), StatusPill::Status::error()}) {
        StatusPill pill(status);
        const QImage image = render(&pill);
        const StatusPill::Look colours = StatusPill::lookFor(status, theme);
        const QColor dot = image.pixelColor(8 + 3, image.height() / 2);
        // Two layers are blended in the order they are painted: the pill's background over the
        // window, then the dot over that.
        expectNear(dot, composite(colours.dot, composite(colours.bg, background)), 6, "pill dot");
        if (status == StatusPill::Status::error()) {
            // The red that must not appear: the system red when readability is enhanced, the fixed
            // red otherwise. The check above allows 6 per channel, at most 18 over the three
            // channels, so a distance of more than 18 from the other red cannot be mere tolerance.
            const QColor other = look.enhanced ? systemRed : fixedRed;
            EXPECT_GT(std::abs(dot.red() - other.red()) + std::abs(dot.green() - other.green()) + std::abs(dot.blue() - other.blue()), 18)
                << "the error dot is the " << (look.enhanced ? "fixed" : "system") << " red, not the other one";
        }
    }

    // Without a blur the glass is the base colour nearly opaque, so a vivid
    // desktop barely shows through; in the light appearance a hairline edges it.
    QWidget desktop;
    // The vivid red shows only because the background is filled automatically; the fixed size then
    // keeps `adjustSize` in `render` from changing the geometry the positions below depend on.
    QPalette vivid;
    vivid.setColor(QPalette::Window, QColor(255, 0, 0));
    desktop.setPalette(vivid);
    desktop.setAutoFillBackground(true);
    desktop.setFixedSize(120, 80);
    auto* glass = new GlassBackground(GlassStrength::regular, 16);
    glass->setParent(&desktop);
    glass->setGeometry(10, 10, 100, 60);
    const QImage glassImage = render(&desktop);
    // The glass covers x 10 to 110 and y 10 to 70, so this is its centre, far from the edge and
    // the corners.
    const QColor inside = glassImage.pixelColor(60, 40);
    // At 0.96 opacity, 4 percent of the desktop comes through, about 10 of the 255 in its red
    // channel. A tolerance of 3 is tight enough to notice if that share were missing.
    expectNear(inside, composite(withOpacity(theme.desktopWashBase, 0.96), QColor(255, 0, 0)), 3, "glass material");
    if (!theme.isDark) {
        // Row 10 is the topmost row of the glass, where the hairline runs.
        EXPECT_NE(glassImage.pixelColor(60, 10), inside) << "hairline edge";
    }

    // A half-full bar without colours: accent on the left half, the track on the right.
    ProgressBar bar(0.5);
    // At 200 points the fill ends at 100, so 50 and 150 lie in the middle of the filled and the
    // empty half, away from the rounded ends and the boundary.
    bar.setFixedWidth(200);
    const QImage barImage = render(&bar);
    expectNear(barImage.pixelColor(50, 2), theme.accent, 2, "progress fill");
    // The bar stands alone here, not on a Canvas, so its translucent track lies over the palette's
    // window colour and not over the theme's background.
    expectNear(barImage.pixelColor(150, 2), composite(theme.codeBg, QApplication::palette().color(QPalette::Window)), 3, "progress track");

    // Tiles keep their fixed gradient in every appearance: top stop at the top, bottom stop at the bottom.
    Squircle tile(QStringLiteral("cpu"), 28, SquircleGradient::downloads());
    const QImage tileImage = render(&tile);
    // Rows 2 and 25 are equally far from the two ends of a 28-point tile, clear of the edge and of
    // the symbol. There the gradient is already about 9 percent away from its stop: red goes from
    // 10 to 94 and has gained some 7 at row 2, hence the wider tolerance of 12.
    expectNear(tileImage.pixelColor(14, 2), QColor(10, 132, 255), 12, "tile top");
    expectNear(tileImage.pixelColor(14, 25), QColor(94, 92, 230), 12, "tile bottom");

    // A row's separator lies on its last half point, 14 points in from each side.
    Canvas host;
    auto* hostLayout = new QVBoxLayout(&host);
    // Without margins the row starts at the host's left edge and ends at its bottom, so positions
    // in the picture are positions in the row.
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(new Row(QStringLiteral("Port"), std::nullopt, std::nullopt, false, nullptr));
    host.setFixedWidth(300);
    const QImage rowImage = render(&host);
    // For a row of 36 this is pixel row 35. The row three above it serves as the plain background:
    // at x 150 the two must differ, at x 5, within the inset, they must be equal.
    const int bottom = rowImage.height() - 1;
    EXPECT_NE(rowImage.pixelColor(150, bottom), rowImage.pixelColor(150, bottom - 3)) << "separator drawn";
    EXPECT_EQ(rowImage.pixelColor(5, bottom), rowImage.pixelColor(5, bottom - 3)) << "separator inset";
    EXPECT_EQ(rowImage.height(), 36);
}

TEST(HiDpiRender, SymbolsAreRenderedForThePixelRatio)
{
    // Painted for ratio 2, a 20-point symbol is the 40-pixel rendering itself,
    // not the 20-pixel one scaled up (which would look blurred).
    SymbolView view(QStringLiteral("checkmark"), 20, fixedColor(Qt::white));
    view.resize(20, 20);
    QPixmap painted(40, 40);
    painted.setDevicePixelRatio(2);
    painted.fill(Qt::black);
    // `DrawChildren` alone leaves out the window background, which would otherwise cover the black
    // fill and make the two pictures differ everywhere.
    view.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    QPixmap expected(40, 40);
    expected.setDevicePixelRatio(2);
    expected.fill(Qt::black);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the pixmap is read below.
    QPainter(&expected).drawPixmap(QPointF(0, 0), SymbolIcon::pixmap(QStringLiteral("checkmark"), 20, Qt::white, 2));
    EXPECT_EQ(painted.toImage(), expected.toImage());
}

// Without this line the TEST_P bodies would have no parameters to run with; `lookName` makes the
// name of the look part of the test's name.
INSTANTIATE_TEST_SUITE_P(Appearances, RenderTest, ::testing::ValuesIn(looks), lookName);

}
