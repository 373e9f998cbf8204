// Rows, groups, banners, headers, hints and the progress bar.
#include "Support/RunTask.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FirstBaseline.h"
#include "Theme/ReadableColor.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Dimming changes only how the row looks: the fourth argument is true here, and both clicks must
// still run the action.
TEST(NavRow, ClickAnywhereRunsTheActionAlsoWhenDimmed)
{
    int runs = 0;
    NavRow row(QStringLiteral("Generation"), QString(), false, true, [&] { ++runs; },
               new Squircle(QStringLiteral("cpu"), 22, {Qt::red, Qt::blue}));
    row.resize(400, 36);
    row.show();
    // `isVisible` is false for any child of a hidden window, so this says something only after
    // `show`.
    EXPECT_FALSE(row.valueText()->isVisible());
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, 18)); // the empty middle
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(2, 2));    // the padding
    EXPECT_EQ(runs, 2);
    EXPECT_GE(row.height(), 36);
    // The enter and leave events are sent directly, so the result does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isHovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.isHovering());
}

// A click by the user reports through the callback, while `setOn` only changes what is shown. If
// `setOn` reported as well, a caller showing its own value would be called back for it.
TEST(RowSwitch, FlippingWritesTheBindingAtOnce)
{
    bool bound = false;
    RowSwitch toggle(bound, [&](bool on) { bound = on; });
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(bound);
    toggle.setOn(false);
    EXPECT_TRUE(bound); // showing the caller's value writes nothing back
    EXPECT_FALSE(toggle.isOn());
}

TEST(Row, EmptyOptionalTextsLeaveNoGapAndTheRowKeepsItsMinimumHeight)
{
    // An empty string is an optional that has a value, `nullopt` is one that has none. Both must
    // give the same row, or a caller passing an empty text would get a gap.
    Row empty(QStringLiteral("Port"), QString(), QString(), false, new RowSwitch(false, {}));
    Row absent(QStringLiteral("Port"), std::nullopt, std::nullopt, false, new RowSwitch(false, {}));
    for (Row* row : {&empty, &absent}) {
        row->resize(400, row->sizeHint().height());
        row->show();
        EXPECT_FALSE(row->sublabelText()->isVisible());
        EXPECT_FALSE(row->warningText()->isVisible());
    }
    EXPECT_EQ(empty.sizeHint(), absent.sizeHint());
    EXPECT_EQ(empty.height(), 36);
}

// The heights are asked for directly at a width of 200, without showing the row. 80 words need far
// more than five lines there, so the sublabel has to be cut to pass while the warning has to grow.
TEST(Row, SublabelStopsAtTwoLinesWhileAWarningWraps)
{
    const QString longText = QStringLiteral("word ").repeated(80);
    Row row(QStringLiteral("Label"), longText, longText, true, nullptr);
    const int lineHeight = QFontMetrics(row.sublabelText()->font()).lineSpacing();
    EXPECT_LE(row.sublabelText()->heightForWidth(200), 2 * lineHeight);
    EXPECT_GE(row.warningText()->heightForWidth(200), 5 * lineHeight);
}

TEST(ListGroup, InsetsItsRowsAndLeavesSpaceBelow)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new ListGroup({new Row(QStringLiteral("A"), {}, {}, false, nullptr),
                                 new Row(QStringLiteral("B"), {}, {}, true, nullptr)});
    layout->addWidget(group);
    // Takes the rest of the 200 points of height, so the group keeps the height it asks for and
    // the checks below measure its own spacing.
    layout->addStretch();
    host.resize(400, 200);
    host.show();
    QCoreApplication::processEvents();
    // 14 points on each side, 372 in all for the surface.
    EXPECT_EQ(group->surface()->width(), 400 - 28);
    // `QRect::bottom()` is the last row inside the rectangle, one less than top plus height, hence
    // the extra 1. A surface of 72 starting at 0 has its bottom at 71; in a group 78 high that
    // leaves 78 - 71 - 1 = 6.
    EXPECT_EQ(group->height() - group->surface()->geometry().bottom() - 1, 6);
    // Two rows of the minimum height of 36, with nothing between them.
    EXPECT_EQ(group->surface()->height(), 72);
}

TEST(StatusPill, CustomStatusesCompareAllTheirValues)
{
    const auto a = StatusPill::Status::custom(Qt::red, QStringLiteral("Update"), true);
    EXPECT_EQ(a, StatusPill::Status::custom(Qt::red, QStringLiteral("Update"), true));
    EXPECT_NE(a, StatusPill::Status::custom(Qt::red, QStringLiteral("Update"), false));
    EXPECT_NE(StatusPill::Status::running(), StatusPill::Status::stopped());
    StatusPill compact(StatusPill::Status::stopped(), true);
    EXPECT_EQ(compact.sizeHint(), QSize(18, 11));
    const VORNTheme& theme = vornTheme();
    // Error and stopping share a background, so only the other parts of the look tell them apart.
    EXPECT_EQ(StatusPill::lookFor(StatusPill::Status::error(), theme).bg,
              StatusPill::lookFor(StatusPill::Status::stopping(), theme).bg);
    // With the last argument false a custom status gets a fully transparent background.
    EXPECT_EQ(StatusPill::lookFor(StatusPill::Status::custom(Qt::red, QString(), false), theme).bg.alpha(), 0);
}

// An empty text counts as absent, like `nullopt`. With no message the banner takes no height at
// all, so a screen can keep it in its column for good.
TEST(MessageBanner, ShowsOnlyTheTextsThatArePresent)
{
    MessageBanner none(QString(), std::nullopt);
    EXPECT_EQ(none.sizeHint().height(), 0);
    EXPECT_TRUE(none.boxes().isEmpty());
    MessageBanner both(QStringLiteral("Failed"), QStringLiteral("Saved"));
    ASSERT_EQ(both.boxes().size(), 2);
    // `setMessages` replaces both texts: passing `nullopt` removes the box of the error instead of
    // leaving the old one.
    both.setMessages(std::nullopt, QStringLiteral("Saved"));
    EXPECT_EQ(both.boxes().size(), 1);
    EXPECT_EQ(both.layout()->contentsMargins().top(), 6);
}

// The action line exists when there is a hint or a button; an error alone does not bring it, as it
// has a place of its own.
TEST(FooterBar, RendersOnlyWhatItHas)
{
    FooterBar nothing(QString(), std::nullopt);
    EXPECT_EQ(nothing.sizeHint().height(), 0);
    FooterBar hintOnly(QStringLiteral("Changes apply after a restart."), std::nullopt);
    EXPECT_TRUE(hintOnly.hasActionLine());
    EXPECT_NE(hintOnly.hintLine(), nullptr);
    FooterBar errorOnly(std::nullopt, QStringLiteral("Port is taken"));
    EXPECT_FALSE(errorOnly.hasActionLine());
    ASSERT_NE(errorOnly.errorText(), nullptr);
    // `readableColor` returns a function of the theme, which is why it is called a second time
    // with the current theme to get the colour.
    EXPECT_EQ(errorOnly.errorText()->currentColor(), readableColor(&VORNTheme::redDot)(vornTheme()));
    FooterBar actionsOnly(std::nullopt, std::nullopt, {new VORNButton(QStringLiteral("Apply"), {}, {})});
    EXPECT_TRUE(actionsOnly.hasActionLine());
    EXPECT_EQ(actionsOnly.hintLine(), nullptr);
}

// Lays a widget out at a width and shows it, so its children have their places.
void layOut(QWidget& widget, int width)
{
    // Wrapped texts get taller as the width shrinks, so where the layout depends on the width its
    // height is asked for at exactly this width. The widget must have a layout.
    widget.resize(width, widget.layout()->hasHeightForWidth() ? widget.layout()->heightForWidth(width)
                                                               : widget.sizeHint().height());
    widget.show();
    QCoreApplication::processEvents();
}

// Both widgets of a comparison are brought into the coordinates of `top`, which must be an
// ancestor. A title at y 14 whose first baseline lies 12 below its own top gives 26.
int baselineIn(const QWidget* widget, const QWidget* top)
{
    return widget->mapTo(top, QPoint(0, 0)).y() + firstBaseline(widget);
}

TEST(SectionHeader, TrailingViewStandsOnTheTitleBaseline)
{
    // The two sizes differ in height and text, so a button merely centred or aligned at the top
    // could match the title in one of them by chance, but hardly in both.
    for (const auto size : {VORNButtonStyle::Size::small, VORNButtonStyle::Size::regular}) {
        auto* button = new VORNButton(QStringLiteral("Reset"), {VORNButtonStyle::Kind::plain, size}, {});
        SectionHeader header(QStringLiteral("Network"), QStringLiteral("How other programs reach the server."), button);
        layOut(header, 400);
        EXPECT_EQ(baselineIn(button, &header), baselineIn(header.titleText(), &header));
        EXPECT_EQ(button->mapTo(&header, QPoint(button->width(), 0)).x(), 400 - 28);
        EXPECT_EQ(header.titleText()->mapTo(&header, QPoint(0, 0)).x(), 28);
    }
    SectionHeader plain(QStringLiteral("Network"), QString());
    layOut(plain, 400);
    // The 20 points are 14 above the title, checked in the next line, and 6 below it. The empty
    // subtitle must add nothing.
    EXPECT_EQ(plain.height(), plain.titleText()->sizeHint().height() + 20);
    EXPECT_EQ(plain.titleText()->mapTo(&plain, QPoint(0, 0)).y(), 14);
}

TEST(HintLine, SymbolStaysLevelWithTheFirstLine)
{
    HintLine one(QStringLiteral("Short hint."), QStringLiteral("info.circle"));
    HintLine two(QStringLiteral("A hint long enough to need a second line in a narrow place, and then some."),
                 QStringLiteral("info.circle"));
    layOut(one, 500);
    layOut(two, 160);
    // Makes sure that the second hint really wrapped; otherwise the loop would compare two hints
    // of one line and prove nothing.
    ASSERT_GT(two.textView()->height(), one.textView()->height());
    for (HintLine* hint : {&one, &two}) {
        const QFontMetricsF metrics(hint->textView()->font());
        // Text top plus ascent is the baseline, and half the height of a capital above it is the
        // middle of the capitals. With the top at 0, an ascent of 12 and capitals 9 high that is
        // 7.5.
        const qreal capsMiddle = hint->textView()->y() + metrics.ascent() - metrics.capHeight() / 2;
        // `center()` gives a whole pixel row, and the half point moves to the middle of that row:
        // a symbol 13 high at y 0 has its centre in row 6 and its middle at 6.5.
        const qreal symbolMiddle = hint->symbolView()->geometry().center().y() + 0.5;
        EXPECT_NEAR(symbolMiddle, capsMiddle, 1.0);
    }
    EXPECT_EQ(one.symbolView()->y(), two.symbolView()->y());
}

// Every bar starts at 0.2, which none of the targets equals, so the fraction shown has to move.
// Values outside 0 to 1 end at the nearer limit, and NaN, which no comparison would catch, ends at
// 0.
TEST(ProgressBar, AnimatesToTheClampedFraction)
{
    const struct {
        double progress;
        double shown;
    } cases[] = {{0.6, 0.6}, {1.5, 1.0}, {-0.2, 0.0}, {std::nan(""), 0.0}};
    for (const auto& c : cases) {
        ProgressBar bar(0.2);
        bar.resize(200, 4);
        bar.show();
        bar.setProgress(c.progress);
        // The value is polled for up to two seconds because the bar gets there by animation; the
        // tiny tolerance demands that it ends at the target and not just near it.
        EXPECT_TRUE(waitUntil([&] { return std::abs(bar.shownFraction() - c.shown) < 1e-9; }, 2s)) << c.progress;
    }
}

}
