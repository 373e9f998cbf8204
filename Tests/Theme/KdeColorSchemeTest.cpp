// A KDE session's switch between light and dark while the application runs:
// the watched kdeglobals is replaced as Plasma replaces it, and an open
// window turns with it.
#include "Support/RunTask.h"
#include "Theme/KdeColorScheme.h"
#include "Theme/VORNThemeBinder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The colour groups Breeze and Breeze Dark write, with a setting of another group around them.
QByteArray kdeglobals(bool dark, const QByteArray& font = "Noto Sans,10,-1,5,50,0,0,0,0,0")
{
    const QByteArray window = dark ? "32,35,38" : "239,240,241";
    const QByteArray view = dark ? "20,22,24" : "255,255,255";
    const QByteArray ink = dark ? "252,252,252" : "35,38,41";
    return "[ColorEffects:Disabled]\nColor=56,56,56\n\n"
           "[Colors:Button]\nBackgroundNormal=" + window + "\nForegroundNormal=" + ink + "\n\n"
           "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=255,255,255\n\n"
           "[Colors:View]\nBackgroundNormal=" + view + "\nForegroundNormal=" + ink + "\nForegroundInactive=112,125,138\n\n"
           "[Colors:Window]\nBackgroundNormal=" + window + "\nForegroundNormal=" + ink + "\n\n"
           "[General]\nColorScheme=" + (dark ? "BreezeDark" : "BreezeLight") + "\nfont=" + font + "\n";
}

// Written whole and renamed into place, as KDE's settings library writes.
void replace(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.commit());
}

// How dark the window shows: the luminance of its background as painted.
bool showsDark(QWidget& window)
{
    const QColor shown = window.grab().toImage().pixelColor(10, 10);
    return shown.lightnessF() < 0.5;
}

} // namespace

TEST(KdeColorScheme, AnOpenWindowFollowsALiveSwitch)
{
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const QString path = KdeColorScheme::defaultPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    replace(path, kdeglobals(false));
    QApplication::setPalette(*KdeColorScheme::paletteFrom(kdeglobals(false)));  // as Qt read it at start
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(920, 600);
    window.show();
    const VORNThemeBinder& binder = VORNThemeBinder::instance();
    QSignalSpy turned(&binder, &VORNThemeBinder::themeChanged);
    ASSERT_FALSE(vornTheme().isDark);
    ASSERT_FALSE(showsDark(window));

    struct Step {
        const char* what;
        std::function<void()> change;
        bool dark;
        int turns;  // theme changes since the start
    };
    const QList<Step> steps = {
        // What leaves the colours alone changes nothing; the last step of
        // each pair is the one waited for, and the events come in order.
        {"another file of the folder", [&] { replace(QFileInfo(path).dir().filePath("kwinrc"), "[Windows]\n"); }, false, 0},
        {"another setting of kdeglobals", [&] { replace(path, kdeglobals(false, "Hack,11,-1,5,50,0,0,0,0,0")); }, false, 0},
        {"Breeze Dark", [&] { replace(path, kdeglobals(true)); }, true, 1},
        {"Breeze Dark, another font", [&] { replace(path, kdeglobals(true, "Hack,11,-1,5,50,0,0,0,0,0")); }, true, 1},
        {"Breeze again", [&] { replace(path, kdeglobals(false)); }, false, 2},
    };
    for (const Step& step : steps) {
        step.change();
        if (step.turns == turned.size())
            continue;  // checked with the next change that turns the window
        ASSERT_TRUE(waitUntil([&] { return turned.size() >= step.turns; })) << step.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(turned.size(), step.turns) << step.what;
        EXPECT_EQ(vornTheme().isDark, step.dark) << step.what;
        EXPECT_EQ(window.palette().color(QPalette::Window).lightnessF() < 0.5, step.dark) << step.what;
        EXPECT_EQ(showsDark(window), step.dark) << step.what;
    }
}

// Only a KDE session takes its palette from kdeglobals; elsewhere the file
// may be left over and says nothing of the desktop's colours.
TEST(KdeColorScheme, OnlyAKdeSessionIsFollowed)
{
    const struct {
        const char* desktop;
        bool kde;
    } cases[] = {{"KDE", true}, {"kde", true}, {"ubuntu:KDE", true}, {"GNOME", false}, {"ubuntu:GNOME", false},
                 {"XFCE", false}, {"", false}, {"KDEish", false}};
    for (const auto& c : cases) {
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(KdeColorScheme::desktopIsKde(), c.kde) << c.desktop;
    }
}

// What the colour groups say, role by role; a text without window colours gives none.
TEST(KdeColorScheme, ThePaletteOfTheColourGroups)
{
    const std::optional<QPalette> dark = KdeColorScheme::paletteFrom(kdeglobals(true));
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->color(QPalette::Window), QColor(32, 35, 38));
    EXPECT_EQ(dark->color(QPalette::WindowText), QColor(252, 252, 252));
    EXPECT_EQ(dark->color(QPalette::Base), QColor(20, 22, 24));
    EXPECT_EQ(dark->color(QPalette::Highlight), QColor(61, 174, 233));
    EXPECT_EQ(dark->color(QPalette::Disabled, QPalette::Text), QColor(112, 125, 138));
    for (const QByteArray& none : {QByteArray(), QByteArray("[General]\nColorScheme=BreezeDark\n"),
                                   QByteArray("[Colors:Window]\nBackgroundNormal=32,35\nForegroundNormal=1,2,3\n")})
        EXPECT_FALSE(KdeColorScheme::paletteFrom(none)) << none.toStdString();
}
