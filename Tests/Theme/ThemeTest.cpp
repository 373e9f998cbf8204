/*
 * Checks how a theme is resolved from a colour scheme, the readability preference and the system
 * colours, and how the binder applies it to running widgets, then how fonts are chosen and text is
 * measured. The VORNTheme tests pass their inputs explicitly and compare the results. The
 * VORNThemeBinder tests work on a single shared instance and on QSettings, so they use a TempHome
 * and set or refresh the state they depend on. The ThemeFont tests ask about the desktop's
 * installed fonts, so their outcome depends on the machine.
 */
#include "Appearance.h"

#include "Support/TempHome.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNTheme.h"
#include "Theme/VORNThemeBinder.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

const SystemColors lightSystem = SystemColors::fromPalette(Appearance::lightPalette());
const SystemColors darkSystem = SystemColors::fromPalette(Appearance::darkPalette());

TEST(VORNTheme, DarkWithoutEnhancementIsTheDarkPalette)
{
    const VORNTheme t = VORNTheme::resolved(ColorScheme::dark, false, darkSystem);
    const VORNTheme d = VORNTheme::dark(darkSystem);
    EXPECT_TRUE(t.isDark);
    // The dark theme takes its window background from underPageBackground, while the light one
    // takes windowBackground.
    EXPECT_EQ(t.windowBg, darkSystem.underPageBackground);
    EXPECT_EQ(t.textSecondary, d.textSecondary);
    EXPECT_EQ(t.redDot, darkSystem.systemRed);
    // The tint scales the label colour's own alpha instead of replacing it: a label at 0.8 gives
    // 0.8 * 0.03 = 0.024. The tolerance absorbs the rounding of stored alpha values.
    EXPECT_NEAR(t.groupBg.alphaF(), darkSystem.label.alphaF() * 0.03, 0.001);
    EXPECT_DOUBLE_EQ(t.groupHighlightTopOpacity, 0.08);
    EXPECT_DOUBLE_EQ(t.groupShadowOpacity, 0.08);
}

TEST(VORNTheme, PalettesDifferOnlyInTheirTintsAndBase)
{
    const VORNTheme l = VORNTheme::light(lightSystem);
    EXPECT_FALSE(l.isDark);
    EXPECT_EQ(l.windowBg, lightSystem.windowBackground);
    // rgb() ignores alpha, so the tint is compared here and its opacity on the next line.
    EXPECT_EQ(l.glassBg.rgb(), lightSystem.windowBackground.rgb());
    EXPECT_NEAR(l.glassBg.alphaF(), 0.7, 0.005);
    EXPECT_NEAR(l.accentSoft.alphaF(), 0.16, 0.005);
    // Given the light system colours on purpose, so the step from 0.16 to 0.22 comes from the
    // theme and not from its input.
    EXPECT_NEAR(VORNTheme::dark(lightSystem).accentSoft.alphaF(), 0.22, 0.005);
    EXPECT_NEAR(l.codeBg.alphaF(), lightSystem.label.alphaF() * 0.05, 0.005);
    EXPECT_EQ(l.desktopWashTopLeft.alpha(), 0);
    EXPECT_DOUBLE_EQ(l.cornerRadius, 14);
    EXPECT_DOUBLE_EQ(l.rowRadius, 10);
}

TEST(VORNTheme, EnhancedReadabilityRaisesTextAndFixesTheRed)
{
    const struct {
        ColorScheme scheme;
        const SystemColors& system;
        QColor red;
    } cases[] = {{ColorScheme::light, lightSystem, QColor(217, 45, 32)}, {ColorScheme::dark, darkSystem, QColor(239, 91, 84)}};
    for (const auto& c : cases) {
        // The same scheme without the enhancement, as the baseline for the values that the
        // preference must leave alone.
        const VORNTheme plain = VORNTheme::resolved(c.scheme, false, c.system);
        const VORNTheme t = VORNTheme::resolved(c.scheme, true, c.system);
        EXPECT_EQ(t.textSecondary, t.text);
        EXPECT_EQ(t.textTertiary, t.text);
        // A fixed red for each scheme, in place of the system red that the plain dark theme uses.
        EXPECT_EQ(t.redDot, c.red);
        EXPECT_EQ(t.warningText, c.red);
        EXPECT_EQ(t.warningBg, plain.warningBg);
        EXPECT_EQ(t.amberDot, plain.amberDot);
        EXPECT_EQ(t.isDark, plain.isDark);
        EXPECT_DOUBLE_EQ(t.groupShadowOpacity, plain.groupShadowOpacity);
    }
}

TEST(VORNThemeBinder, FollowsPaletteAndPreferenceAndRepaints)
{
    TempHome home;
    auto& binder = VORNThemeBinder::instance();
    QSignalSpy changed(&binder, &VORNThemeBinder::themeChanged);
    {
        // The block limits the dark look's lifetime; the checks after it rely on its end.
        Appearance dark(Appearance::Scheme::dark, false);
        EXPECT_TRUE(vornTheme().isDark);
        EXPECT_FALSE(binder.enhancedReadability());
        EXPECT_GE(changed.count(), 1);

        // A shown widget receives a paint after a preference change.
        struct PaintCounter : QWidget {
            int paints = 0;
            void paintEvent(QPaintEvent*) override { ++paints; }
        } widget;
        widget.resize(20, 20);
        widget.show();
        // Handles the paint caused by show() first, so that a higher count later can only come
        // from what follows.
        QCoreApplication::processEvents();
        const int before = widget.paints;
        binder.setEnhancedReadability(true);
        QCoreApplication::processEvents();
        EXPECT_GT(widget.paints, before);
        EXPECT_EQ(vornTheme().redDot, QColor(239, 91, 84));
        EXPECT_TRUE(QSettings().value(QStringLiteral("VORNEnhancedReadability")).toBool());
    }
    // Leaving the block has to undo both changes: the scheme is light again, and the red is not
    // the enhanced light one, although the preference was turned on inside.
    EXPECT_FALSE(vornTheme().isDark);
    EXPECT_NE(vornTheme().redDot, QColor(217, 45, 32));
}

TEST(VORNThemeBinder, MissingPreferenceReadsAsOff)
{
    TempHome home;
    QSettings().remove(QStringLiteral("VORNEnhancedReadability"));
    // The binder outlives single tests and may hold an earlier value, so it has to read the
    // settings again after the key is removed.
    VORNThemeBinder::instance().refresh();
    EXPECT_FALSE(VORNThemeBinder::instance().enhancedReadability());
    // With the enhancement on, these two colours are equal, so a difference shows that it is off.
    EXPECT_NE(vornTheme().textSecondary, vornTheme().text);
}

// The hierarchy of the screens rests on weights as well as sizes: each weight the
// components use is drawn by a face of (near) that weight, never by its neighbour.
TEST(ThemeFont, EachWeightIsDrawnByAFaceOfThatWeight)
{
    const QString desktop = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    EXPECT_EQ(QFontInfo(themeFont(13)).family(), desktop) << "the desktop's family stays for regular text";
    // The face really drawn (Qt reports the asked weight back, so ask the face itself).
    QSet<QString> faces;
    for (const auto weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        // Family and style name together identify the face. If DemiBold and Bold both ended up on
        // the same bold face, the name would already be in the set at the second of them and the
        // check would fail.
        const QRawFont face = QRawFont::fromFont(themeFont(13, weight));
        const QString name = face.familyName() + u' ' + face.styleName();
        EXPECT_FALSE(faces.contains(name)) << name.toStdString() << " draws two weights";
        faces.insert(name);
    }
}

}

// Commands, keys and paths stay monospaced when the desktop's fixed font is
// proportional (or the desktop names none).
TEST(ThemeFont, MonospacedTextsGetAFixedPitchFace)
{
    const QFont proportional = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // With a desktop font that is already monospaced, the next check would pass without fixedPitch
    // doing anything.
    ASSERT_FALSE(QFontInfo(proportional).fixedPitch()) << "the test needs a proportional desktop font";
    EXPECT_TRUE(QFontInfo(fixedPitch(proportional)).fixedPitch()) << QFontInfo(fixedPitch(proportional)).family().toStdString();
    const QFont desktopFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Checked only where the desktop's fixed font really is monospaced; otherwise there is no
    // family to keep.
    if (QFontInfo(desktopFixed).fixedPitch()) {
        EXPECT_EQ(QFontInfo(fixedPitch(desktopFixed)).family(), QFontInfo(desktopFixed).family()) << "a real fixed font stays";
    }
    EXPECT_TRUE(QFontInfo(themeFont(12, QFont::Normal, true)).fixedPitch());
}


// A text asked for its width again after its text, font or lines changed
// measures what a new one with the same text and font would.
TEST(ThemeText, ItsSizeFollowsEveryChangeOfWhatItShows)
{
    ThemeText text(QStringLiteral("Esc Stop"), themeFont(13), themeColor(&VORNTheme::text));
    // The changes add up on one object: "one line" still has the longer text and the font of size
    // 18, and "shorter text" keeps that font.
    const std::pair<const char*, std::function<void(ThemeText&)>> changes[] = {
        {"as built", [](ThemeText&) {}},
        {"longer text", [](ThemeText& t) { t.setText(QStringLiteral("Ctrl+Enter Follow up   Ctrl+N New   Ctrl+Shift+C Copy")); }},
        {"larger font", [](ThemeText& t) { t.setFont(themeFont(18)); }},
        {"one line", [](ThemeText& t) { t.setLines(ThemeText::Lines::single); }},
        {"shorter text", [](ThemeText& t) { t.setText(QStringLiteral("Esc")); }},
    };
    for (const auto& [what, change] : changes) {
        EXPECT_GT(text.sizeHint().width(), 0) << what;  // measured before the change, too
        change(text);
        // Takes over the text and font but not the line setting, so the width must be the same
        // with either setting.
        ThemeText fresh(text.text(), text.font(), themeColor(&VORNTheme::text));
        EXPECT_EQ(text.sizeHint().width(), fresh.sizeHint().width()) << what;
    }
}
