/*
 * Drives the themed Qt components through simulated clicks, keys and wheel turns, then checks what
 * they report, draw and write back. Most tests build a component with a callback that stores into
 * a local variable, show it, send input and compare that variable with what the component
 * displays. Effects that come later, such as menus, fades, held steppers and asynchronous copies,
 * are awaited with waitUntil or a fixed wait. Drawing is checked by grabbing the widget to an
 * image and comparing grey or alpha values. The clipboard, the https link handler and the theme
 * are shared by the whole process, so tests set the state they depend on before they look at it.
 */
#include "Appearance.h"

#include "Support/RunTask.h"
#include "Theme/Components/CodeChip.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/LinkRow.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FirstBaseline.h"
#include "Theme/SymbolIcon.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QWheelEvent>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

TEST(VORNButton, RunsItsActionOnlyWhenEnabled)
{
    // The same button object takes both clicks, so the second count shows that disabling it alone
    // stops the action: runs goes from 0 to 1 and stays at 1.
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
        // The appearance is set up before the buttons of the inner loop are built and outlives
        // them, so both grabs of a button are taken under the same scheme.
        Appearance appearance(scheme, false);
        for (const auto kind : {VORNButtonStyle::Kind::primary, VORNButtonStyle::Kind::destructive,
                                VORNButtonStyle::Kind::normal, VORNButtonStyle::Kind::plain}) {
            VORNButton button(QStringLiteral("Restart Server"), {kind, VORNButtonStyle::Size::regular}, {});
            // The button is never shown or laid out here, so it needs an explicit size before
            // grab() can give a picture with the right shape.
            button.resize(button.sizeHint());
            const QPoint beside(4, button.height() / 2); // inside the shape, clear of the label
            // Reducing the pixel to one grey level gives a single number to compare. The same
            // point is read before and after, so only the change of the fill counts, not a moved
            // label.
            const int resting = qGray(button.grab().toImage().pixel(beside));
            // setDown switches to the pressed look without a click. The empty action passed above
            // is therefore never run.
            button.setDown(true);
            const int pressed = qGray(button.grab().toImage().pixel(beside));
            // The difference is taken as an absolute value because a press may darken or lighten
            // the fill, depending on the kind and the scheme. With a resting grey of 200, a
            // pressed grey of 188 or 212 just passes.
            EXPECT_GE(std::abs(pressed - resting), 12) << static_cast<int>(kind) << " in scheme " << static_cast<int>(scheme);
        }
    }
}

TEST(VORNButton, PlainPaddingFollowsItsSize)
{
    VORNButton small(QStringLiteral("Go"), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, {});
    VORNButton regular(QStringLiteral("Go"), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::regular}, {});
    // The expected sizes are built from the button's own font, so the test holds whatever font the
    // platform supplies. Only the padding is fixed: 20 across for the small size, 8 in height for
    // small and 12 for regular.
    const int smallText = QFontMetrics(small.font()).horizontalAdvance(QStringLiteral("Go"));
    EXPECT_EQ(small.sizeHint().width(), smallText + 20);
    EXPECT_EQ(small.sizeHint().height(), QFontMetrics(small.font()).height() + 8);
    EXPECT_EQ(regular.sizeHint().height(), QFontMetrics(regular.font()).height() + 12);
}

TEST(Segmented, ReportsTheClickedSegmentAndShowsIconsByPosition)
{
    // The initial value matches none of the three options, which must leave no segment selected
    // instead of falling back to the first. The icon list is shorter than the option list, so
    // segment 0 gets an icon and the later ones get an empty name.
    QVariant chosen;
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
    // Asking the control for the segment's rectangle keeps the click on target however the 300
    // pixels are shared out among labels of different lengths.
    QTest::mouseClick(&segmented, Qt::LeftButton, {}, segmented.segmentRect(1).center());
    EXPECT_EQ(chosen, QVariant(QStringLiteral("speed")));
    EXPECT_EQ(segmented.selectedIndex(), 1);
    QTest::mouseClick(&segmented, Qt::LeftButton, {}, segmented.segmentRect(2).center());
    EXPECT_EQ(chosen, QVariant(QStringLiteral("other")));
}

QList<PopupOption> numberOptions()
{
    // The values are deliberately unsorted (8, 2, 5) and differ from their positions (0, 1, 2). A
    // pop-up that sorted its entries, or wrote the index in place of the value, would fail the
    // tests that use them.
    return {{QVariant(8), QStringLiteral("Eight")}, {QVariant(2), QStringLiteral("Two")}, {QVariant(5), QStringLiteral("Five")}};
}

TEST(Popup, KeepsTheOrderAndWritesTheValueChosenInItsMenu)
{
    QVariant chosen;
    Popup popup(QVariant(8), QStringLiteral("server.row.port"), numberOptions(), [&](const QVariant& v) { chosen = v; }, 90);
    popup.show();
    EXPECT_EQ(popup.itemText(1), QStringLiteral("Two"));
    EXPECT_EQ(popup.currentText(), QStringLiteral("Eight"));
    // The last constructor argument caps the width, so the size hint may be smaller than 90 but
    // not larger.
    EXPECT_LE(popup.sizeHint().width(), 90);
    popup.showPopup();
    QAbstractItemView* menu = popup.view();
    // The menu may not be visible as soon as showPopup returns. The test stops here if it never
    // opens, since the key below is meant for an open menu.
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    // Row 2 is the third option, "Five", so Return must hand 5 to the callback, not the row
    // number.
    menu->setCurrentIndex(menu->model()->index(2, 0));
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(chosen, QVariant(5));
    // A selection that matches no option clears the current index to -1 and does not keep showing
    // the previous entry.
    popup.setSelection(QVariant(99));
    EXPECT_EQ(popup.currentIndex(), -1);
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
    for (const int delta : {-120, 120}) {
        const QPointF inside(popup->width() / 2.0, popup->height() / 2.0);
        // The empty pixel delta and an angle delta of 120 either way describe one notch of an
        // ordinary mouse wheel. Both directions are tried because the starting value, 2, is the
        // middle entry and could move either way.
        QWheelEvent notch(inside, popup->mapToGlobal(inside), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(popup.get(), &notch);
        EXPECT_FALSE(notch.isAccepted()) << "the wheel passes on to the scroll area";
        EXPECT_EQ(popup->selection(), QVariant(2));
    }

    // An ordinary combo box would step with the arrows, jump with Home and End, and pick "Five" on
    // F. The menu is closed after each key because some of these keys open it, and the next key
    // has to reach a closed pop-up.
    for (const auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_F}) {
        QTest::keyClick(popup.get(), key);
        EXPECT_EQ(popup->selection(), QVariant(2)) << key;
        popup->hidePopup();
    }
    EXPECT_EQ(writes, 0);

    // Each round waits for the menu to be really gone before the next key, otherwise a menu left
    // over from the previous key would count as opened by this one.
    for (const auto key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(popup.get(), key);
        EXPECT_TRUE(waitUntil([&] { return popup->view()->isVisible(); })) << key << " opens the menu";
        popup->hidePopup();
        EXPECT_TRUE(waitUntil([&] { return !popup->view()->isVisible(); }));
    }
    EXPECT_EQ(writes, 0);
}

TEST(TextInput, StepperWritesTheSteppedTextAndCallsOnStepOnce)
{
    // The starting text is not a number, so the first step has nothing to count from and lands on
    // 1, the low end of the range.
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
    // The stepper's right edge ends one pixel inside the field, which leaves the border column
    // uncovered.
    EXPECT_EQ(input.width() - (stepper->x() + stepper->width()), 1);
    // A click 3 pixels from the top hits the upper half and steps up. The later click, 3 pixels
    // from the bottom, steps down.
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    EXPECT_EQ(bound, QStringLiteral("1"));
    EXPECT_EQ(input.text(), QStringLiteral("1"));
    EXPECT_EQ(steps, 1);
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, stepper->height() - 3));
    // Stepping down from 1 is held at the range's low end, so the text stays "1". onStep still
    // runs, which is why the count reaches 2: it reports the step, not a change of value.
    EXPECT_EQ(bound, QStringLiteral("1"));
    EXPECT_EQ(steps, 2);
    // Typing changes the text only.
    QTest::keyClicks(input.field(), QStringLiteral("5"));
    // The key is appended to the "1" already there. The result, 15, lies above the range's upper
    // end of 10 and is still written as typed, so typing is not clamped.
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
    // One press yields at most one step by itself, so reaching four proves that holding repeats.
    // The limit of 5 s is generous because the exact count does not matter.
    EXPECT_TRUE(waitUntil([&] { return steps >= 4; }, 5s)) << "held, the stepper keeps stepping";
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    // The count is read only after the release, since the held stepper may go past four before the
    // wait notices. The expected text follows from it: with 4 steps it is 1 + 64 * 4 = 257.
    const int held = steps;
    EXPECT_EQ(bound, QString::number(1 + 64 * held));
    QTest::qWait(400);
    EXPECT_EQ(steps, held) << "released, it stops";

    // Held against a bound, it stops once the value no longer moves.
    input.setText(QStringLiteral("262000"));
    // Counting starts again here so that the expected total of four covers only the run towards
    // the upper bound.
    steps = 0;
    QTest::mousePress(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    // 262064, 262128, 262144, then one step that finds it on the bound.
    EXPECT_TRUE(waitUntil([&] { return steps == 4; }, 5s));
    // The button is still held during this pause. An unchanged count shows that the repeat ended
    // by itself at the bound and not because of the release below.
    QTest::qWait(300);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(bound, QStringLiteral("262144"));
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 3));
    // The bound string and the field are set to the same value here, so the key press starts from
    // a known number. With held at 4, the text goes back to 257 and one Down takes it to 193.
    input.setText(bound = QString::number(1 + 64 * held));

    // The keyboard steps a focused numeric field too.
    input.field()->setFocus();
    QTest::keyClick(input.field(), Qt::Key_Down);
    EXPECT_EQ(bound, QString::number(1 + 64 * (held - 1)));
}

TEST(TextInput, AValueSetWhileTheUserTypesWaitsUntilTheFieldIsLeft)
{
    QWidget window;
    QString bound;
    int left = 0;
    TextInput::Options options;
    options.onFocusLost = [&] { ++left; };
    // The window owns both fields. The second one is there only to take the focus, which is what
    // makes the first one count as left.
    auto* input = new TextInput(QString(), options, [&](const QString& text) { bound = text; }, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Focus changes only reach widgets of an active window, so the test ends here if the window
    // cannot be activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Focused but not typed in: a value the caller sets shows at once.
    input->field()->setFocus();
    input->setText(QStringLiteral("0.5"));
    EXPECT_EQ(input->text(), QStringLiteral("0.5"));

    // Typed in: the caller's value waits, and the user's next keys win over it.
    input->field()->selectAll();
    QTest::keyClicks(input->field(), QStringLiteral("1"));
    // The value "1.0" is held back because the user has typed. The following "5" makes the text
    // "15" and discards the held value, so leaving the field must not bring "1.0" back.
    input->setText(QStringLiteral("1.0"));
    EXPECT_EQ(input->text(), QStringLiteral("1"));
    QTest::keyClicks(input->field(), QStringLiteral("5"));
    other->setFocus();
    EXPECT_EQ(input->text(), QStringLiteral("15"));
    EXPECT_EQ(bound, QStringLiteral("15"));
    EXPECT_EQ(left, 1);

    // Not typed in again: the held value shows when the field is left.
    input->field()->setFocus();
    // Coming back and typing "0" turns "15" into "150". This time no key follows the caller's
    // "150.0", so it is still pending when the focus moves on and replaces the text.
    QTest::keyClicks(input->field(), QStringLiteral("0"));
    input->setText(QStringLiteral("150.0"));
    EXPECT_EQ(input->text(), QStringLiteral("150"));
    other->setFocus();
    EXPECT_EQ(input->text(), QStringLiteral("150.0"));
    EXPECT_EQ(left, 2);
}

// The darkest pixel of a region: the ink of its text or symbol on a light field.
int darkestIn(const QImage& image, const QRect& region)
{
    // The search starts at white, the highest grey level, so an empty region returns 255. Both
    // loops include their end value because QRect's bottom() and right() name the last row and
    // column inside the rectangle. The region must lie within the image.
    int darkest = 255;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST(TextInput, DisabledFieldDimsItsTextSuffixBorderAndStepper)
{
    // The light scheme is required because darkestIn finds ink as the darkest pixel. On a dark
    // field it would find the background.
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
    // The regions are kept apart so that each part is judged alone. The suffix is looked for just
    // left of the stepper, the arrows are taken 2 pixels inside the stepper to leave out its
    // edges, and the border is a one-pixel strip along the top.
    const QRect suffix(stepper->x() - 30, 2, 28, input.height() - 4);
    const QRect arrows = stepper->geometry().adjusted(2, 2, -2, -2);
    const QRect border(20, 0, 40, 1);
    const auto grab = [&] { return input.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage enabled = grab();
    input.setEnabled(false);
    const QImage disabled = grab();
    // A dimmed part has a lighter darkest pixel. If the enabled ink measures 40, the disabled ink
    // must measure at least 51, so a tiny rendering difference does not pass as dimming.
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
        // The palette is asked for the Active group by name, so the result does not depend on
        // whether this unshown field has the focus or sits in an active window.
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
    // The stepper belongs to numeric fields. isNumeric is left unset here, so no child of that
    // name may exist.
    EXPECT_EQ(input.findChild<QWidget*>(QStringLiteral("stepper")), nullptr);
}

TEST(CodeChip, ClickCopiesTheValueAndConfirmsForAWhile)
{
    // The clipboard is filled with another text first, so a value left by an earlier test cannot
    // make the copy look successful.
    QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
    CodeChip chip(QStringLiteral("/admin/api/login"));
    chip.show();
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Click to copy"));
    // The click lands near the corner, away from the text and the symbol, because the whole chip
    // is meant to react.
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clipboardText(), QStringLiteral("/admin/api/login"));
    EXPECT_TRUE(chip.isCopied());
    EXPECT_EQ(chip.confirmation().symbolName(), QStringLiteral("checkmark"));
    // The symbol swap fades in over 0.12 s, then rests.
    EXPECT_LT(chip.confirmation().fadeProgress(), 1.0);
    // Two separate timers are told apart here. The fade has to finish first while the chip still
    // counts as copied, and only later does the copied state end and the document symbol return.
    EXPECT_TRUE(waitUntil([&] { return chip.confirmation().fadeProgress() == 1.0; }, 500ms));
    EXPECT_TRUE(chip.isCopied());
    EXPECT_TRUE(waitUntil([&] { return !chip.isCopied(); }, 3s));
    EXPECT_EQ(chip.confirmation().symbolName(), QStringLiteral("document.on.document"));
}

TEST(CodeChip, MaxWidthCutsTheValueInTheMiddle)
{
    const QString value = QStringLiteral("sk-0123456789abcdefghijklmnopqrstuvwxyz-END");
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* chip = new CodeChip(value, 120);
    layout->addWidget(chip);
    host.resize(400, 60);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_LE(chip->width(), 120);
    EXPECT_TRUE(chip->shownText().startsWith(QStringLiteral("sk-")));
    EXPECT_TRUE(chip->shownText().endsWith(QStringLiteral("END")));
    // U+2026 is the ellipsis character. Together with the checks on "sk-" and "END" it shows that
    // the cut is in the middle and both ends stay readable.
    EXPECT_TRUE(chip->shownText().contains(QChar(0x2026)));
    // The same value without a maximum must want more than 120 pixels, otherwise the checks above
    // would pass without any cutting.
    CodeChip free(value);
    EXPECT_GT(free.sizeHint().width(), 120);
}

// The text is taken by value because a coroutine keeps its own copy of such parameters while it is
// suspended. A reference could point at a temporary that is gone by the time co_return runs.
QCoro::Task<QString> afterDelay(QString text, std::chrono::milliseconds delay)
{
    auto pause = QCoro::sleepFor(delay);
    co_await std::move(pause);
    co_return text;
}

TEST(CopyIconButton, CopiesTheValueOrWhatTheLoaderReturns)
{
    CopyIconButton fixed(QStringLiteral("fixed"), {}, QStringLiteral("Copy key"));
    fixed.show();
    EXPECT_EQ(fixed.toolTip(), QStringLiteral("Copy key"));
    EXPECT_EQ(fixed.size(), QSize(22, 22));
    QTest::mouseClick(&fixed, Qt::LeftButton, {}, QPoint(1, 1)); // beside the symbol
    EXPECT_EQ(clipboardText(), QStringLiteral("fixed"));
    EXPECT_TRUE(fixed.isCopied());

    // The fixed value "unused" differs from what the loader returns, so the clipboard shows which
    // source was taken: a loader wins over the value.
    CopyIconButton loaded(QStringLiteral("unused"), [] { return afterDelay(QStringLiteral("loaded"), 20ms); },
                          QStringLiteral("Copy"));
    loaded.show();
    QTest::mouseClick(&loaded, Qt::LeftButton);
    // The loader is still in its 20 ms pause right after the click. The button must not confirm a
    // copy that has not happened yet.
    EXPECT_FALSE(loaded.isCopied());
    EXPECT_TRUE(waitUntil([] { return clipboardText() == QStringLiteral("loaded"); }));
    EXPECT_TRUE(loaded.isCopied());
}

TEST(CopyIconButton, FailingLoaderChangesNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    bool called = false;
    // The failure is thrown after a suspension, so it reaches the button through the awaited task
    // and not from the call that starts the loader.
    CopyIconButton button(QString(), [&]() -> QCoro::Task<QString> {
        called = true;
        auto pause = QCoro::sleepFor(5ms);
        co_await std::move(pause);
        throw std::runtime_error("no key");
    }, QStringLiteral("Copy"));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return called; }));
    // The loader fails about 5 ms after it was called. Waiting 50 ms leaves room for a wrong write
    // to show up before the clipboard is checked.
    QTest::qWait(50);
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
    EXPECT_FALSE(button.isCopied());
}

TEST(CopyIconButton, SlowLoadsWriteInTheOrderTheyFinish)
{
    QStringList results{QStringLiteral("slow"), QStringLiteral("fast")};
    QList<std::chrono::milliseconds> delays{150ms, 20ms};
    int call = 0;
    QStringList seen;
    CopyIconButton button(QString(), [&] {
        // Each click takes the next index, so the first click gets "slow" after 150 ms and the
        // second gets "fast" after 20 ms. Neither load cancels the other: "fast" is written first
        // and "slow" ends up on the clipboard.
        const int i = call++;
        return afterDelay(results[i], delays[i]);
    }, QStringLiteral("Copy"));
    // Recording every clipboard change keeps the order of the writes, which a look at the final
    // content could not show.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &button, [&] { seen.append(clipboardText()); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("fast"), QStringLiteral("slow")}));
}

// Takes the links a row opens, in place of the browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The handler is found by its name at run time, so this must stay a slot that takes a QUrl, in
    // a class with Q_OBJECT. That macro is also why the moc output is included at the end.
    void open(const QUrl& url) { opened.append(url); }
};

// A settings screen is usable without a mouse: Tab reaches every focusable
// component in order, each draws a focus ring, and Space or Enter (arrows for the
// segmented control) acts on it.
TEST(Keyboard, TabReachesEveryComponentAndTheKeysActOnIt)
{
    LinkCatcher links;
    // Links with this scheme go to the catcher from here on, for the whole process, so activating
    // the row opens no browser.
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
    // The chain names the widgets that hold the focus, which for the text input is the line edit
    // inside it. The layout below takes the outer input instead, so the two lists differ in that
    // one entry.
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
        const QImage ringed = drawn->grab().toImage();
        // The picture without focus is taken second and compared with the focused one. The focus
        // then has to be given back, because Tab moves on from the widget that currently has it.
        drawn->clearFocus();
        EXPECT_NE(drawn->grab().toImage(), ringed) << "focus ring at Tab stop " << i;
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key_Tab);
    }

    // Setting the focus first makes each press independent of where the previous one left it.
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
    // The second key flips the switch back to off, which shows that Enter toggles it rather than
    // just turning it on.
    press(toggle, Qt::Key_Enter);
    EXPECT_FALSE(switched);
    press(segmented, Qt::Key_Right);
    EXPECT_EQ(segment, QVariant(QStringLiteral("b")));
    // The arrows do not wrap around: Right at the last segment keeps "b", so the single Left that
    // follows is enough to return to "a".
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
    // The catcher is a local object, so it is taken out of the process-wide handler table before
    // it goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST(NavRow, ClickAnywhereRunsTheActionAlsoWhenDimmed)
{
    int runs = 0;
    NavRow row(QStringLiteral("Generation"), QString(), false, true, [&] { ++runs; },
               new Squircle(QStringLiteral("cpu"), 22, {Qt::red, Qt::blue}));
    row.resize(400, 36);
    row.show();
    // An empty value text is hidden, so it takes no place in the row.
    EXPECT_FALSE(row.valueText()->isVisible());
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, 18)); // the empty middle
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(2, 2));    // the padding
    EXPECT_EQ(runs, 2);
    EXPECT_GE(row.height(), 36);
    // Enter and leave events are sent by hand, so the hover state does not depend on where the
    // real mouse pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isHovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.isHovering());
}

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
    // An empty string and an absent one must behave the same. Both rows are given their own
    // preferred height, so a hidden text that still took up space would show as a difference in
    // the size hints or as a height above 36.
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

TEST(Row, SublabelStopsAtTwoLinesWhileAWarningWraps)
{
    const QString longText = QStringLiteral("word ").repeated(80);
    Row row(QStringLiteral("Label"), longText, longText, true, nullptr);
    // Limits are stated in lines of the sublabel's font, so they hold for any font size. Eighty
    // words do not fit in two lines of 200 pixels: the sublabel has to be cut there, while the
    // warning must grow to at least five.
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
    layout->addStretch();
    host.resize(400, 200);
    host.show();
    QCoreApplication::processEvents();
    // The surface is 372 wide in a host of 400, so the inset takes 28 in total. The host layout
    // has no margins of its own that could add to it.
    EXPECT_EQ(group->surface()->width(), 400 - 28);
    // QRect's bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the extra -1. For instance, a surface 72 high at y 0 ends on row 71, and in a group 78 high
    // that leaves 78 - 71 - 1 = 6.
    EXPECT_EQ(group->height() - group->surface()->geometry().bottom() - 1, 6);
    // Two rows at their minimum height of 36 make 72, so no extra space is added between them.
    EXPECT_EQ(group->surface()->height(), 72);
}

TEST(StatusPill, CustomStatusesCompareAllTheirValues)
{
    const auto a = StatusPill::Status::custom(Qt::red, QStringLiteral("Update"), true);
    EXPECT_EQ(a, StatusPill::Status::custom(Qt::red, QStringLiteral("Update"), true));
    // Only the last value differs here, while colour and text are equal, so a comparison that
    // skipped the flag would fail.
    EXPECT_NE(a, StatusPill::Status::custom(Qt::red, QStringLiteral("Update"), false));
    EXPECT_NE(StatusPill::Status::running(), StatusPill::Status::stopped());
    StatusPill compact(StatusPill::Status::stopped(), true);
    EXPECT_EQ(compact.sizeHint(), QSize(18, 11));
    const VORNTheme& theme = vornTheme();
    EXPECT_EQ(StatusPill::lookFor(StatusPill::Status::error(), theme).bg,
              StatusPill::lookFor(StatusPill::Status::stopping(), theme).bg);
    // A custom status with that flag off has a fully transparent background, whatever its colour.
    EXPECT_EQ(StatusPill::lookFor(StatusPill::Status::custom(Qt::red, QString(), false), theme).bg.alpha(), 0);
}

TEST(MessageBanner, ShowsOnlyTheTextsThatArePresent)
{
    MessageBanner none(QString(), std::nullopt);
    // An empty string counts as no message, just like an absent one, and a banner without messages
    // takes no height.
    EXPECT_EQ(none.sizeHint().height(), 0);
    EXPECT_TRUE(none.boxes().isEmpty());
    MessageBanner both(QStringLiteral("Failed"), QStringLiteral("Saved"));
    ASSERT_EQ(both.boxes().size(), 2);
    // Passing nullopt for a message that was shown removes its box, so the banner does not keep an
    // empty one in its place.
    both.setMessages(std::nullopt, QStringLiteral("Saved"));
    EXPECT_EQ(both.boxes().size(), 1);
    EXPECT_EQ(both.layout()->contentsMargins().top(), 6);
}

TEST(FooterBar, RendersOnlyWhatItHas)
{
    FooterBar nothing(QString(), std::nullopt);
    EXPECT_EQ(nothing.sizeHint().height(), 0);
    FooterBar hintOnly(QStringLiteral("Changes apply after a restart."), std::nullopt);
    // A hint or an action button is enough to give the footer its action line. An error text alone
    // is shown without one, as the checks below confirm.
    EXPECT_TRUE(hintOnly.hasActionLine());
    EXPECT_NE(hintOnly.hintLine(), nullptr);
    FooterBar errorOnly(std::nullopt, QStringLiteral("Port is taken"));
    EXPECT_FALSE(errorOnly.hasActionLine());
    ASSERT_NE(errorOnly.errorText(), nullptr);
    EXPECT_EQ(errorOnly.errorText()->currentColor(), vornTheme().redDot);
    FooterBar actionsOnly(std::nullopt, std::nullopt, {new VORNButton(QStringLiteral("Apply"), {}, {})});
    EXPECT_TRUE(actionsOnly.hasActionLine());
    EXPECT_EQ(actionsOnly.hintLine(), nullptr);
}

// Lays a widget out at a width and shows it, so its children have their places.
void layOut(QWidget& widget, int width)
{
    // Wrapping text needs more height the narrower it gets, so the height is asked for at this
    // very width where the layout supports that. The widget must have a layout, as it is used
    // without a null check.
    widget.resize(width, widget.layout()->hasHeightForWidth() ? widget.layout()->heightForWidth(width)
                                                               : widget.sizeHint().height());
    widget.show();
    QCoreApplication::processEvents();
}

int baselineIn(const QWidget* widget, const QWidget* top)
{
    // The baseline is measured from the top of the widget itself, so its position within the
    // common ancestor is added to make two widgets comparable. A widget at y 14 with its baseline
    // at 12 gives 26.
    return widget->mapTo(top, QPoint(0, 0)).y() + firstBaseline(widget);
}

TEST(SectionHeader, TrailingViewStandsOnTheTitleBaseline)
{
    // The two button sizes differ in font and padding, so lining up their tops or centres could
    // not put both on the title's baseline.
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
    // The title starts 14 pixels down and the header is 20 higher than the title, so 6 remain
    // below it. The empty description adds nothing.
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
    // The comparison means something only if the second hint really wraps, so the test stops here
    // if both have the same height.
    ASSERT_GT(two.textView()->height(), one.textView()->height());
    for (HintLine* hint : {&one, &two}) {
        const QFontMetricsF metrics(hint->textView()->font());
        // This is the middle of the capital letters in the first line. With the text at y 0, an
        // ascent of 12 and a capital height of 9, it lies at 12 - 4.5 = 7.5.
        const qreal capsMiddle = hint->textView()->y() + metrics.ascent() - metrics.capHeight() / 2;
        // center() returns whole pixel indices, and adding 0.5 turns the index into the middle of
        // that pixel. For an even height this is half a pixel off, which the tolerance of 1.0
        // covers.
        const qreal symbolMiddle = hint->symbolView()->geometry().center().y() + 0.5;
        EXPECT_NEAR(symbolMiddle, capsMiddle, 1.0);
    }
    EXPECT_EQ(one.symbolView()->y(), two.symbolView()->y());
}

TEST(ProgressBar, AnimatesToTheClampedFraction)
{
    const struct {
        double progress;
        double shown;
    } cases[] = {{0.6, 0.6}, {1.5, 1.0}, {-0.2, 0.0}, {std::nan(""), 0.0}};
    for (const auto& c : cases) {
        // Every case starts at 0.2, which is none of the expected results, so the bar has to move
        // to pass. Values above 1 end at 1.0, negative ones at 0.0, and a progress that is not a
        // number counts as 0.0.
        ProgressBar bar(0.2);
        bar.resize(200, 4);
        bar.show();
        bar.setProgress(c.progress);
        EXPECT_TRUE(waitUntil([&] { return std::abs(bar.shownFraction() - c.shown) < 1e-9; }, 2s)) << c.progress;
    }
}

TEST(SymbolIcon, EverySymbolOfTheTableHasAnIcon)
{
    for (const char* name : {"chevron.right", "arrow.up.right.square", "checkmark", "document.on.document",
                             "exclamationmark.triangle.fill", "checkmark.circle.fill", "info.circle",
                             "arrow.up.left.and.arrow.down.right", "speedometer"}) {
        const QPixmap icon = SymbolIcon::pixmap(QString::fromLatin1(name), 16, Qt::red, 1.0);
        ASSERT_FALSE(icon.isNull()) << name;
        const QImage image = icon.toImage();
        bool painted = false;
        // The search stops at the first fully opaque pixel in the requested colour.
        // Half-transparent edge pixels do not count, so a symbol that is only a faint trace fails.
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) == 255 && QColor(image.pixel(x, y)) == QColor(Qt::red);
        EXPECT_TRUE(painted) << name;
    }
    // An unknown name gives a null pixmap rather than an empty picture, so a caller can tell the
    // difference.
    EXPECT_TRUE(SymbolIcon::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::red, 1.0).isNull());
}


// The alpha values a symbol leaves, sorted: the same ink wherever it is placed.
QList<int> inkOf(const QImage& image)
{
    // Sorting throws the positions away, so a symbol centred in a larger widget still equals the
    // one drawn alone. Scaling by a fraction would change the edge pixels and with them the list.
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
    // No layout sizes this view, so it takes its preferred size before the image is created to
    // match.
    view.resize(view.sizeHint());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing only DrawChildren leaves out the window background. Otherwise the background would
    // fill the transparent image and every pixel would count as ink.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Averages the opacity over the whole pixmap, from 0.0 for nothing drawn to 1.0 for every pixel
// opaque. Partly covered edge pixels count by their share, so an alpha of 51 adds 0.2.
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
    const struct {
        const char* symbol;
        qreal asked;
        qreal grid;
    } cases[] = {{"document.on.document", 10.5, 10}, {"checkmark", 10.5, 10}, {"arrow.up.right.square", 14.4, 14},
                 {"checkmark.circle.fill", 11.4, 11}, {"arrow.up.circle", 15.4, 15}};
    // Each symbol is drawn once through the view at the fractional size and once directly at the
    // whole size below it, such as 10.5 against 10. The two match only if the view falls back to
    // the whole size.
    for (const auto& c : cases) {
        const QString symbol = QString::fromLatin1(c.symbol);
        const QImage onGrid = SymbolIcon::pixmap(symbol, c.grid, Qt::white, 1.0).toImage();
        EXPECT_EQ(inkOf(drawnSymbol(symbol, c.asked)), inkOf(onGrid)) << c.symbol << " at " << c.asked;
    }
}

TEST(SymbolIcon, TheSuccessMarkIsFilledAndTheTickIsBare)
{
    // A plain disc that fills its square covers about 0.79 of it, while a bare stroke covers
    // little. The limits 0.5 and 0.3 leave a gap between the two, so small changes in drawing do
    // not upset the test.
    EXPECT_GT(coverage(QStringLiteral("checkmark.circle.fill"), 11), 0.5);
    EXPECT_LT(coverage(QStringLiteral("checkmark"), 11), 0.3);
}
}

#include "ComponentsTest.moc"
