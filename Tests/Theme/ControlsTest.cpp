// Buttons, segmented controls, pop-ups and text fields, and reaching every
// component from the keyboard.
#include "Appearance.h"
#include "Shared/ReloadKeepingEdits.h"
#include "Support/RunTask.h"
#include "Theme/Components/CodeChip.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/LinkRow.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

TEST(VORNButton, RunsItsActionOnlyWhenEnabled)
{
    // Each listed kind gets a fresh counter and button, so the count reads 1 after the enabled
    // click and has to stay 1 after the disabled one; a kind that ignores the disabled state would
    // show 2.
    for (const auto kind : {VORNButtonStyle::Kind::primary, VORNButtonStyle::Kind::destructive,
                            VORNButtonStyle::Kind::normal, VORNButtonStyle::Kind::plain}) {
        int runs = 0;
        VORNButton button(QStringLiteral("Apply"), {kind, VORNButtonStyle::Size::small}, [&] { ++runs; });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(runs, 1);
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(runs, 1);
    }
}

TEST(VORNButton, PressedButtonsChangeVisiblyInBothAppearances)
{
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance appearance(scheme, false);
        for (const auto kind : {VORNButtonStyle::Kind::primary, VORNButtonStyle::Kind::destructive,
                                VORNButtonStyle::Kind::normal, VORNButtonStyle::Kind::plain}) {
            VORNButton button(QStringLiteral("Restart Server"), {kind, VORNButtonStyle::Size::regular}, {});
            button.resize(button.sizeHint());
            const QPoint beside(4, button.height() / 2); // inside the shape, clear of the label
            // grab renders the button without showing it. qGray weighs red, green and blue
            // 11:16:5, so a change of hue at equal brightness would not count, while a shift of 12
            // in all three channels just passes.
            const int resting = qGray(button.grab().toImage().pixel(beside));
            button.setDown(true);
            const int pressed = qGray(button.grab().toImage().pixel(beside));
            EXPECT_GE(std::abs(pressed - resting), 12) << static_cast<int>(kind) << " in scheme " << static_cast<int>(scheme);
        }
    }
}

// A focused filled button shows the accent ring around its fill, where the
// fill cannot hide it, in both appearances and for both filled kinds.
TEST(VORNButton, AFocusedFilledButtonDrawsTheAccentRingOutsideItsFill)
{
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance appearance(scheme, false);
        for (const auto kind : {VORNButtonStyle::Kind::primary, VORNButtonStyle::Kind::destructive}) {
            SCOPED_TRACE(static_cast<int>(kind));
            QWidget window;
            window.setAutoFillBackground(true);
            QPalette background = window.palette();
            // The backdrop is the theme's own window colour because the last check measures the
            // fill against windowBg. On another backdrop, a button without its fill could still
            // differ from windowBg and pass.
            background.setColor(QPalette::Window, vornTheme().windowBg);
            window.setPalette(background);
            auto* button = new VORNButton(QStringLiteral("Apply"), {kind, VORNButtonStyle::Size::regular}, {}, &window);
            button->resize(button->sizeHint());
            // The window is exactly as large as the button, which sits at its origin, so positions
            // in the window's image are also positions in the button.
            window.resize(button->size());
            window.show();
            button->setFocus(Qt::TabFocusReason);
            // Focus asked for in an inactive window takes effect when the window becomes active,
            // so this has to come before the focus check. Without the focus there would be no ring
            // to measure in the pixels below.
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(button->hasFocus());
            const QImage image = window.grab().toImage();
            const QColor edge = image.pixelColor(button->width() / 2, 1);      // the ring's line
            const QColor fill = image.pixelColor(4 + 2, button->height() / 2);  // inside the fill, clear of the label
            const QColor accent = vornTheme().accent;
            // Sums the differences of the three channels, from 0 for equal colours to 765 for
            // black against white. (10, 20, 30) against (40, 20, 10) gives 30 + 0 + 20 = 50, and
            // the limit of 120 is an average of 40 a channel.
            const auto distance = [](const QColor& a, const QColor& b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            };
            EXPECT_LT(distance(edge, accent), 120) << edge.name().toStdString() << " vs " << accent.name().toStdString();
            EXPECT_GT(distance(edge, vornTheme().accentText), 120) << "not the label's colour on the fill";
            EXPECT_GT(distance(fill, vornTheme().windowBg), 60) << "the fill is still there inside";
        }
    }
}

TEST(VORNButton, PlainPaddingFollowsItsSize)
{
    VORNButton small(QStringLiteral("Go"), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, {});
    VORNButton regular(QStringLiteral("Go"), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::regular}, {});
    // Each height is checked against the button's own font, as the two sizes need not share one.
    // With a font 14 high, the small button is 14 + 8 = 22 high and the regular one 14 + 12 = 26.
    const int smallText = QFontMetrics(small.font()).horizontalAdvance(QStringLiteral("Go"));
    EXPECT_EQ(small.sizeHint().width(), smallText + 20);
    EXPECT_EQ(small.sizeHint().height(), QFontMetrics(small.font()).height() + 8);
    EXPECT_EQ(regular.sizeHint().height(), QFontMetrics(regular.font()).height() + 12);
}

TEST(Segmented, ReportsTheClickedSegmentAndShowsIconsByPosition)
{
    QVariant chosen;
    // The starting value matches none of the three segments, so nothing is selected: the index is
    // -1 until the first click. The icon list is shorter than the segments and pairs by position,
    // so segment 0 has an icon and segment 1 gets an empty name.
    Segmented segmented(QStringLiteral("nowhere"), QStringLiteral("logs.row.view.label"),
                        {{QStringLiteral("context"), QStringLiteral("Max Context")},
                         {QStringLiteral("speed"), QStringLiteral("Full Speed")},
                         {QStringLiteral("other"), QString::fromUtf8("Quick · 32")}},
                        [&](const QVariant& v) { chosen = v; }, QStringList{QStringLiteral("speedometer")});
    segmented.resize(300, 24);
    segmented.show();
    EXPECT_EQ(segmented.selectedIndex(), -1);
    EXPECT_EQ(segmented.accessibleName(), QStringLiteral("logs.row.view.label"));
    EXPECT_EQ(segmented.iconAt(0), QStringLiteral("speedometer"));
    EXPECT_TRUE(segmented.iconAt(1).isEmpty());
    QTest::mouseClick(&segmented, Qt::LeftButton, {}, segmented.segmentRect(1).center());
    EXPECT_EQ(chosen, QVariant(QStringLiteral("speed")));
    EXPECT_EQ(segmented.selectedIndex(), 1);
    QTest::mouseClick(&segmented, Qt::LeftButton, {}, segmented.segmentRect(2).center());
    EXPECT_EQ(chosen, QVariant(QStringLiteral("other")));
}

QList<PopupOption> numberOptions()
{
    // The values run 8, 2, 5, in neither numeric nor alphabetic order. Sorted by number or by
    // label, "Five" would take position 1, so finding "Two" there shows that the given order is
    // kept.
    return {{QVariant(8), QStringLiteral("Eight")}, {QVariant(2), QStringLiteral("Two")}, {QVariant(5), QStringLiteral("Five")}};
}

TEST(Popup, KeepsTheOrderAndWritesTheValueChosenInItsMenu)
{
    QVariant chosen;
    Popup popup(QVariant(8), QStringLiteral("server.row.port"), numberOptions(), [&](const QVariant& v) { chosen = v; }, 90);
    popup.show();
    EXPECT_EQ(popup.itemText(1), QStringLiteral("Two"));
    EXPECT_EQ(popup.currentText(), QStringLiteral("Eight"));
    EXPECT_LE(popup.sizeHint().width(), 90);
    popup.showPopup();
    QAbstractItemView* menu = popup.view();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    menu->setCurrentIndex(menu->model()->index(2, 0));
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(chosen, QVariant(5));
    popup.setSelection(QVariant(99));
    EXPECT_EQ(popup.currentIndex(), -1);
}

// A pop-up given a width fills it where there is room, short labels or not;
// without one it is as wide as its widest label; a tight row shrinks either.
TEST(Popup, FillsTheWidthItIsGivenWhereThereIsRoom)
{
    const QList<PopupOption> shortLabels{{1, QStringLiteral("A")}, {2, QStringLiteral("Bee")}};
    for (const std::optional<int> width : {std::optional<int>(220), std::optional<int>()}) {
        SCOPED_TRACE(width.value_or(0));
        QWidget row;
        auto* line = new QHBoxLayout(&row);
        auto* popup = new Popup(QVariant(1), QStringLiteral("integrations.panel.model"), shortLabels, {}, width);
        // The stretch takes up the spare room of the 600-pixel row. Without it the layout could
        // widen the pop-up itself, and the width would say nothing about the pop-up's own wish.
        line->addStretch(1);
        line->addWidget(popup);
        row.resize(600, 40);
        row.show();
        QCoreApplication::processEvents();
        if (width)
            EXPECT_EQ(popup->width(), *width);
        else
            EXPECT_LT(popup->width(), 100);
        // At 80 the row is narrower than the given 220. A pop-up that held 220 as its minimum
        // would also keep the row from shrinking, and its width would then fail the check below.
        row.resize(80, 40);
        QCoreApplication::processEvents();
        EXPECT_LE(popup->width(), 80);
    }
}

// The options change under an open menu (a new log file appears): the menu
// shows all of them, fully, with the chosen one current.
TEST(Popup, AnOpenMenuRefilledShowsEveryNewOptionAndTheChosenOne)
{
    Popup popup(QVariant(QStringLiteral("b")), QStringLiteral("logs.row.file.label"),
                {{QStringLiteral("a"), QStringLiteral("a.log")}, {QStringLiteral("b"), QStringLiteral("b.log")}}, {}, 220);
    popup.show();
    popup.showPopup();
    QAbstractItemView* menu = popup.view();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QList<PopupOption> more;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
        more.append({QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral(".log")});
    popup.setOptions(more, QVariant(QStringLiteral("b")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->currentIndex().row(), 1);
    // visualRect is in viewport coordinates, so the row is fully in view when its top is at least
    // 0 and its bottom stays under the viewport's height. With rows 20 high, the eighth spans 140
    // to 159: it fits a viewport of 160, but not one still 40 high for two rows.
    const QRect last = menu->visualRect(menu->model()->index(more.size() - 1, 0));
    EXPECT_GE(last.top(), 0);
    EXPECT_LT(last.bottom(), menu->viewport()->height()) << "the last option is cut or scrolled away";
    popup.hidePopup();
}

// A pop-up changes its value only through its menu: the wheel is left to the
// scroll area around it (an ignored wheel event goes on to the parent), and keys
// open the menu instead of stepping through the entries.
TEST(Popup, WheelAndKeysOverAClosedPopupWriteNothing)
{
    int writes = 0;
    auto popup = std::make_unique<Popup>(QVariant(2), QStringLiteral("server.row.port"), numberOptions(),
                                         [&](const QVariant&) { ++writes; });
    popup->show();
    // 120 is one notch of a common wheel, here down and then up. The value 2 sits in the middle of
    // the three options, so a step either way would change the selection.
    for (const int delta : {-120, 120}) {
        const QPointF inside(popup->width() / 2.0, popup->height() / 2.0);
        QWheelEvent notch(inside, popup->mapToGlobal(inside), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(popup.get(), &notch);
        // The pop-up has no parent here, so the event goes nowhere else and the accepted flag is
        // the pop-up's own answer.
        EXPECT_FALSE(notch.isAccepted()) << "the wheel passes on to the scroll area";
        EXPECT_EQ(popup->selection(), QVariant(2));
    }

    // From "Two" in the middle, each of these keys could move a plain QComboBox: Down and End to
    // "Five", Up and Home to "Eight", and F to "Five" by its first letter.
    for (const auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_F}) {
        QTest::keyClick(popup.get(), key);
        EXPECT_EQ(popup->selection(), QVariant(2)) << key;
        popup->hidePopup();
    }
    EXPECT_EQ(writes, 0);

    for (const auto key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(popup.get(), key);
        EXPECT_TRUE(waitUntil([&] { return popup->view()->isVisible(); })) << key << " opens the menu";
        popup->hidePopup();
        // Waiting for the menu to go matters as much as waiting for it to open: if it were still
        // up, the next key's check would pass without that key having opened anything.
        EXPECT_TRUE(waitUntil([&] { return !popup->view()->isVisible(); }));
    }
    EXPECT_EQ(writes, 0);
}

TEST(TextInput, StepperWritesTheSteppedTextAndCallsOnStepOnce)
{
    QString bound = QStringLiteral("abc");
    int steps = 0;
    TextInput::Options options;
    options.isNumeric = true;
    options.range = StepperNumber::Range{1, 10};
    options.step = 1;
    options.suffix = QStringLiteral("GB");
    options.width = 130;
    options.onStep = [&] { ++steps; };
    TextInput input(bound, options, [&](const QString& text) { bound = text; });
    input.show();
    EXPECT_EQ(input.width(), 130);
    auto* stepper = input.findChild<QWidget*>(QStringLiteral("stepper"));
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(input.width() - (stepper->x() + stepper->width()), 1);
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    // The text "abc" is no number to step from; the step up gives 1, the lower end of the range,
    // and both the bound string and the field get it.
    EXPECT_EQ(bound, QStringLiteral("1"));
    EXPECT_EQ(input.text(), QStringLiteral("1"));
    EXPECT_EQ(steps, 1);
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, stepper->height() - 3));
    EXPECT_EQ(bound, QStringLiteral("1"));
    // The step down at 1 cannot go below the range, yet onStep still runs: it counts presses of
    // the stepper and not changes of the value.
    EXPECT_EQ(steps, 2);
    // Typing changes the text only.
    QTest::keyClicks(input.field(), QStringLiteral("5"));
    // The key is added behind the 1. The resulting 15 lies above the range's end of 10 and still
    // reaches the bound string, so the range limits steps and not typing.
    EXPECT_EQ(bound, QStringLiteral("15"));
    EXPECT_EQ(steps, 2);
}

TEST(TextInput, StepperRepeatsWhileHeldAndStopsOnRelease)
{
    QString bound = QStringLiteral("1");
    int steps = 0;
    TextInput::Options options;
    options.isNumeric = true;
    options.range = StepperNumber::Range{1, 262144};
    options.step = 64;
    options.onStep = [&] { ++steps; };
    TextInput input(bound, options, [&](const QString& text) { bound = text; });
    input.show();
    auto* stepper = input.findChild<QWidget*>(QStringLiteral("stepper"));
    ASSERT_NE(stepper, nullptr);
    QTest::mousePress(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    EXPECT_TRUE(waitUntil([&] { return steps >= 4; }, 5s)) << "held, the stepper keeps stepping";
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    const int held = steps;
    // More than four steps may have run by now, so the expected value is derived from the count:
    // four steps give 1 + 64 * 4 = 257. It also shows that each step counted was written.
    EXPECT_EQ(bound, QString::number(1 + 64 * held));
    QTest::qWait(400);
    EXPECT_EQ(steps, held) << "released, it stops";

    // Held against a bound, it stops once the value no longer moves.
    input.setText(QStringLiteral("262000"));
    steps = 0;
    QTest::mousePress(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    // 262064, 262128, 262144, then one step that finds it on the bound.
    EXPECT_TRUE(waitUntil([&] { return steps == 4; }, 5s));
    // The button is still down here. The count staying at 4 shows that the repeating ended by
    // itself on the bound and not through a release.
    QTest::qWait(300);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(bound, QStringLiteral("262144"));
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    // Puts the field and the bound string back to the value reached before, for example 257 after
    // four steps, so the keyboard step starts well clear of both bounds and Down can take off a
    // full 64, giving 193.
    input.setText(bound = QString::number(1 + 64 * held));

    // The keyboard steps a focused numeric field too.
    input.field()->setFocus();
    QTest::keyClick(input.field(), Qt::Key_Down);
    EXPECT_EQ(bound, QString::number(1 + 64 * (held - 1)));
}

// The reload after the user's own save waits while they type; a value the
// program sets on purpose shows at once, whether they typed or not.
TEST(TextInput, AReloadWhileTheUserTypesWaitsUntilTheFieldIsLeft)
{
    QWidget window;
    QString bound;
    int left = 0;
    TextInput::Options options;
    options.onFocusLost = [&] { ++left; };
    auto* input = new TextInput(QString(), options, [&](const QString& text) { bound = text; }, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto reload = [&](const QString& text) {
        // The guard has to be alive while setText runs; that is what marks the new text as a
        // reload's. The plain setText further down has no guard and counts as the program's own.
        ReloadKeepingEdits reloading;
        input->setText(text);
    };

    // Focused but not typed in: even a reload's value shows at once.
    input->field()->setFocus();
    reload(QStringLiteral("0.5"));
    EXPECT_EQ(input->text(), QStringLiteral("0.5"));

    // Typed in: the reload's value waits, and the user's next keys win over it.
    input->field()->selectAll();
    // With all selected, the key replaces 0.5 by 1. The reload's 1.0 is then held back, the 5
    // makes 15, and on leaving 15 stays because a key came after the reload; the held 1.0 is
    // dropped.
    QTest::keyClicks(input->field(), QStringLiteral("1"));
    reload(QStringLiteral("1.0"));
    EXPECT_EQ(input->text(), QStringLiteral("1"));
    QTest::keyClicks(input->field(), QStringLiteral("5"));
    other->setFocus();
    EXPECT_EQ(input->text(), QStringLiteral("15"));
    EXPECT_EQ(bound, QStringLiteral("15"));
    EXPECT_EQ(left, 1);

    // Not typed in again: the held value shows when the field is left.
    input->field()->setFocus();
    // The field still holds 15, so the key makes 150. No key follows this reload, so the held
    // 150.0 replaces the typed text once the focus leaves, where the previous round kept it.
    QTest::keyClicks(input->field(), QStringLiteral("0"));
    reload(QStringLiteral("150.0"));
    EXPECT_EQ(input->text(), QStringLiteral("150"));
    other->setFocus();
    EXPECT_EQ(input->text(), QStringLiteral("150.0"));
    EXPECT_EQ(left, 2);

    // The program's own value (a clear, a reset, a pick) shows at once and the
    // next key extends it.
    input->field()->setFocus();
    QTest::keyClicks(input->field(), QStringLiteral("7"));
    // Without the guard the value replaces the typed 150.07 at once. The cursor ends up behind the
    // 2, which is why the next 5 gives 25.
    input->setText(QStringLiteral("2"));
    EXPECT_EQ(input->text(), QStringLiteral("2"));
    QTest::keyClicks(input->field(), QStringLiteral("5"));
    EXPECT_EQ(input->text(), QStringLiteral("25"));
}

// The darkest pixel of a region: the ink of its text or symbol on a light field.
int darkestIn(const QImage& image, const QRect& region)
{
    // Starts at the brightest grey, which is also the result for an empty region. QRect's right
    // and bottom are inclusive, so the loops include them: a rectangle at x 20, 40 wide, covers 20
    // to 59. The region has to lie inside the image, as pixel() needs a valid position.
    int darkest = 255;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST(TextInput, DisabledFieldDimsItsTextSuffixBorderAndStepper)
{
    // The light scheme is needed because darkestIn looks for dark ink on a light field.
    Appearance light(Appearance::Scheme::light, false);
    TextInput::Options options;
    options.isNumeric = true;
    options.suffix = QStringLiteral("tk");
    options.width = 130;
    TextInput input(QStringLiteral("8192"), options, {});
    input.show();
    QCoreApplication::processEvents();
    auto* stepper = input.findChild<QWidget*>(QStringLiteral("stepper"));
    const QRect text(8, 2, 40, input.height() - 4);
    // The region lies just left of the stepper: with the stepper at x 108 it spans 78 to 105. The
    // stepper's own region is drawn in by 2 on all sides, to measure its arrows and not its edge.
    const QRect suffix(stepper->x() - 30, 2, 28, input.height() - 4);
    const QRect arrows = stepper->geometry().adjusted(2, 2, -2, -2);
    const QRect border(20, 0, 40, 1);
    const auto grab = [&] { return input.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage enabled = grab();
    input.setEnabled(false);
    const QImage disabled = grab();
    // Dimmed ink is lighter, so the darkest grey has to rise by more than 10: if it was 40
    // enabled, it must be at least 51 disabled.
    for (const auto& [region, what] : {std::pair{text, "text"}, {suffix, "suffix"}, {arrows, "stepper"}, {border, "border"}})
        EXPECT_GT(darkestIn(disabled, region), darkestIn(enabled, region) + 10) << what << " dims";
}

TEST(TextInput, PlaceholderKeepsItsOwnShadeUnderEnhancedReadability)
{
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance enhanced(scheme, true);
        TextInput::Options options;
        options.placeholder = QStringLiteral("127.0.0.1");
        TextInput input(QString(), options, {});
        const QColor shade = input.field()->palette().color(QPalette::Active, QPalette::PlaceholderText);
        EXPECT_EQ(shade, vornTheme().placeholder);
        EXPECT_NE(shade, vornTheme().text) << "a prompt never reads as a value";
    }
}

TEST(TextInput, SecureFieldMasksAndKeepsItsPlaceholder)
{
    TextInput::Options options;
    options.isSecure = true;
    options.placeholder = QStringLiteral("API key");
    TextInput input(QString(), options, {});
    EXPECT_EQ(input.field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(input.field()->placeholderText(), QStringLiteral("API key"));
    EXPECT_EQ(input.findChild<QWidget*>(QStringLiteral("stepper")), nullptr);
}

// Takes the links a row opens, in place of the browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name through the meta-object, so it has to be a slot, and
    // the class needs Q_OBJECT and the moc include at the end.
    void open(const QUrl& url) { opened.append(url); }
};

// A settings screen is usable without a mouse: Tab reaches every focusable
// component in order, each draws a focus ring, and Space or Enter (arrows for the
// segmented control) acts on it.
TEST(Keyboard, TabReachesEveryComponentAndTheKeysActOnIt)
{
    LinkCatcher links;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    int quietRuns = 0, normalRuns = 0, navRuns = 0;
    bool switched = false;
    QVariant segment = QStringLiteral("a");

    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* quiet = new VORNButton(QStringLiteral("Reset"), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                 [&] { ++quietRuns; });
    auto* normal = new VORNButton(QStringLiteral("Apply"), {}, [&] { ++normalRuns; });
    auto* toggle = new RowSwitch(false, [&](bool on) { switched = on; });
    auto* segmented = new Segmented(segment, QString(), {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}},
                                    [&](const QVariant& v) { segment = v; });
    auto* popup = new Popup(QVariant(8), QString(), numberOptions(), {});
    auto* input = new TextInput(QString(), {}, {});
    auto* nav = new NavRow(QStringLiteral("Generation"), std::nullopt, false, false, [&] { ++navRuns; }, nullptr);
    auto* link = new LinkRow(QStringLiteral("Docs"), QStringLiteral("Guides"), QUrl(QStringLiteral("https://example.invalid/docs")),
                             true, nullptr);
    auto* chip = new CodeChip(QStringLiteral("/v1/models"));
    auto* copy = new CopyIconButton(QStringLiteral("sk-key"), {}, QStringLiteral("Copy"));
    // The expected order of the Tab stops. It holds the inner field where the layout list below
    // holds the whole input, since it is the field that takes the focus.
    const QList<QWidget*> chain{quiet, normal, toggle, segmented, popup, input->field(), nav, link, chip, copy};
    for (QWidget* w : QList<QWidget*>{quiet, normal, toggle, segmented, popup, input, nav, link, chip, copy})
        column->addWidget(w);
    screen.resize(400, 500);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    quiet->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 0; i < chain.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, chain[i]) << "Tab stop " << i;
        // The ring shows only while the component has the focus.
        QWidget* drawn = focused == input->field() ? input : focused;
        // The picture with focus is compared with the one taken after clearFocus. The focus then
        // has to go back, or the Tab key would not start from this stop and the next pass would
        // fail.
        const QImage ringed = drawn->grab().toImage();
        drawn->clearFocus();
        EXPECT_NE(drawn->grab().toImage(), ringed) << "focus ring at Tab stop " << i;
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key_Tab);
    }

    const auto press = [](QWidget* w, Qt::Key key) {
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, key);
    };
    press(quiet, Qt::Key_Space);
    press(normal, Qt::Key_Return);
    EXPECT_EQ(quietRuns, 1);
    EXPECT_EQ(normalRuns, 1);
    press(toggle, Qt::Key_Space);
    EXPECT_TRUE(switched);
    press(toggle, Qt::Key_Enter);
    EXPECT_FALSE(switched);
    press(segmented, Qt::Key_Right);
    EXPECT_EQ(segment, QVariant(QStringLiteral("b")));
    press(segmented, Qt::Key_Right);
    EXPECT_EQ(segment, QVariant(QStringLiteral("b"))) << "held at the last segment";
    press(segmented, Qt::Key_Left);
    EXPECT_EQ(segment, QVariant(QStringLiteral("a")));
    press(nav, Qt::Key_Space);
    press(nav, Qt::Key_Return);
    EXPECT_EQ(navRuns, 2);
    press(link, Qt::Key_Return);
    EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/docs"))});
    press(chip, Qt::Key_Space);
    EXPECT_EQ(clipboardText(), QStringLiteral("/v1/models"));
    EXPECT_TRUE(chip->isCopied());
    press(copy, Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("sk-key"));
    EXPECT_TRUE(copy->isCopied());
    // links is a local, so the handler must be taken off before it goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

}

#include "ControlsTest.moc"
