/*
 * Builds a new widget for each component and state, puts it into that state, captures it and
 * checks that the picture differs from the resting one. The subject tables pair a builder with the
 * states to try; renderCell hosts the built widget, calls enter to apply the state and takes the
 * picture at both densities. composeSheet then arranges the cells under the columns that columnsOf
 * picked, and the test saves the result for the current look. Cells are matched to states by
 * index, and resting has to come first in a subject's list because it is the reference.
 */
#include "Appearance.h"
#include "Canvas.h"

#include "Support/RunTask.h"
#include "Theme/Components/CodeChip.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/LinkRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Sheets of every interaction state of each component (resting, hover, pressed,
// focused, disabled, copied), one cell per component and state, each cell a
// component of its own put into that state, rendered at 1x and 2x.
namespace {

using namespace std::chrono_literals;

// A new value also needs a case in stateName and enter and a place in the list inside columnsOf.
// Without the last, no column is made for it and the indexOf lookups in composeSheet return -1.
enum class State { resting, hover, pressed, focused, disabled, copied };

const char* stateName(State state)
{
    // With no default label, compilers that check enum switches can warn about a state that has no
    // name here.
    switch (state) {
    case State::resting: return "Resting";
    case State::hover: return "Hover";
    case State::pressed: return "Pressed";
    case State::focused: return "Focused";
    case State::disabled: return "Disabled";
    case State::copied: return "Copied";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// A component as shown (`shown`, what the cell grabs) and the part that takes
// the state (`target`: the row inside its group, the field of an input).
struct Specimen {
    // Becomes a child of the host through its layout in renderCell, so the host deletes it.
    QWidget* shown;
    // Either `shown` itself or a widget inside it, so it lives no longer than `shown`.
    QWidget* target;
};

struct Subject {
    // Drawn through QString::fromLatin1 and printed in failure messages, so keep it to plain
    // Latin-1 characters.
    const char* name;
    // A function rather than a widget, for two reasons: the tables are namespace-scope constants,
    // set up before a QApplication exists, and each call must give a new widget so that no state
    // leaks into the next cell.
    std::function<Specimen()> build;
    // Starts with State::resting, since the test compares the later cells with the first one. A
    // state listed here must look different from resting, or the test fails.
    QList<State> states;
};

// For a component that takes the state itself, so the grabbed widget and the target are the same.
Specimen alone(QWidget* widget)
{
    return {widget, widget};
}

// A clickable row in a group of its own, so its hover fill and ring meet the corners.
Specimen inGroup(QWidget* row)
{
    // The group is what gets grabbed, while the state goes to the row inside it.
    auto* group = new ListGroup({row});
    group->setFixedWidth(300);
    return {group, row};
}

Specimen button(VORNButtonStyle::Kind kind, VORNButtonStyle::Size size = VORNButtonStyle::Size::regular)
{
    return alone(new VORNButton(QStringLiteral("Restart Server"), {kind, size}, {}));
}

Specimen numericField()
{
    TextInput::Options options;
    options.isNumeric = true;
    // 8192 lies well inside this range: one step of 64 either way gives 8128 or 8256, both
    // allowed, so a press on the stepper has room to change the value.
    options.range = StepperNumber::Range{1, 262144};
    options.step = 64;
    options.suffix = QStringLiteral("tk");
    options.width = 130;
    return alone(new TextInput(QStringLiteral("8192"), options, {}));
}

Specimen textField(const QString& text)
{
    TextInput::Options options;
    // Set for both text field subjects; the one built with an empty QString has no value to hide
    // it.
    options.placeholder = QStringLiteral("127.0.0.1");
    options.width = 160;
    return alone(new TextInput(text, options, {}));
}

QWidget* tile(const QString& symbol, const QList<QColor>& gradient)
{
    return new Squircle(symbol, 22, gradient);
}

// These lists decide which cells exist as well as which are checked. A state left out of a
// subject's list is not rendered and leaves a gap in its row of the sheet.
const QList<State> controlStates{State::resting, State::pressed, State::focused, State::disabled};
const QList<State> quietStates{State::resting, State::focused, State::disabled};
const QList<State> rowStates{State::resting, State::hover, State::focused};
const QList<State> copyStates{State::resting, State::focused, State::copied};

// Order here is the order of the rows on the sheet, from top to bottom.
const QList<Subject> controls{
    {"Primary", [] { return button(VORNButtonStyle::Kind::primary); }, controlStates},
    {"Destructive", [] { return button(VORNButtonStyle::Kind::destructive); }, controlStates},
    {"Normal", [] { return button(VORNButtonStyle::Kind::normal); }, controlStates},
    {"Normal, small", [] { return button(VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small); }, controlStates},
    {"Plain", [] { return button(VORNButtonStyle::Kind::plain); }, controlStates},
    {"Switch on", [] { return alone(new RowSwitch(true, {})); }, controlStates},
    {"Switch off", [] { return alone(new RowSwitch(false, {})); }, controlStates},
    {"Text field", [] { return textField(QStringLiteral("0.0.0.0")); }, quietStates},
    {"Empty field", [] { return textField(QString()); }, quietStates},
    {"Number field", numericField, controlStates},
    {"Pop-up", [] {
         return alone(new Popup(QStringLiteral("stable"), QString(),
                                {{QStringLiteral("stable"), QStringLiteral("Stable")}, {QStringLiteral("beta"), QStringLiteral("Beta")}}, {}));
     }, quietStates},
    {"Segmented", [] {
         return alone(new Segmented(QStringLiteral("context"), QString(),
                                    {{QStringLiteral("context"), QStringLiteral("Max Context")},
                                     {QStringLiteral("speed"), QStringLiteral("Full Speed")}},
                                    {}, QStringList{QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("speedometer")}));
     }, quietStates},
};

const QList<Subject> rowsAndChips{
    {"Navigation row", [] {
         return inGroup(new NavRow(QStringLiteral("Generation"), QStringLiteral("Default profile"), true, false, {},
                                   tile(QStringLiteral("sparkles"), SquircleGradient::quantization())));
     }, rowStates},
    {"Dimmed row", [] {
         return inGroup(new NavRow(QStringLiteral("Experimental"), std::nullopt, true, true, {},
                                   tile(QStringLiteral("cpu"), SquircleGradient::server())));
     }, rowStates},
    {"Link row", [] {
         // None of the rowStates clicks the row, so the address is only shown and not opened.
         return inGroup(new LinkRow(QStringLiteral("Documentation"), QStringLiteral("Guides for every setting."),
                                    QUrl(QStringLiteral("https://example.invalid/docs")), true,
                                    new SymbolView(QStringLiteral("doc.text.magnifyingglass"), 16, themeColor(&VORNTheme::text))));
     }, rowStates},
    {"Code chip", [] { return alone(new CodeChip(QStringLiteral("http://127.0.0.1:8000/v1"))); }, copyStates},
    {"Copy button", [] { return alone(new CopyIconButton(QStringLiteral("sk-key"), {}, QStringLiteral("Copy"))); }, copyStates},
};

// Tells when the confirmation of a copy has finished fading, so that the cell shows its settled
// look and not a frame in the middle of the fade. Targets of other types have no fade to wait for
// and count as rested at once.
bool restedAfterCopy(QWidget* target)
{
    if (auto* chip = qobject_cast<CodeChip*>(target))
        return chip->confirmation().fadeProgress() == 1.0;
    if (auto* copy = qobject_cast<CopyIconButton*>(target))
        return copy->confirmation().fadeProgress() == 1.0;
    return true;
}

// Puts the target into a state; returns what undoes a held press.
std::function<void()> enter(State state, QWidget* host, QWidget* target)
{
    switch (state) {
    case State::resting:
        break;
    case State::hover: {
        // Sent straight to the target, so the hover look does not depend on where the real pointer
        // is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(target, &enter);
        break;
    }
    case State::pressed:
        // setDown only marks the button as held and emits neither pressed nor clicked, so nothing
        // has to be undone afterwards.
        if (auto* pressable = qobject_cast<QAbstractButton*>(target)) {
            pressable->setDown(true);
        } else if (auto* stepper = target->findChild<QWidget*>(QStringLiteral("stepper"))) {
            // The middle of the stepper's width, 3 pixels below its top edge, so the press falls
            // in its upper part. For a stepper 20 wide that is the point (10, 3).
            const QPoint upper(stepper->width() / 2, 3);
            QTest::mousePress(stepper, Qt::LeftButton, {}, upper);
            // The press must last until both pictures are taken, so the release is handed back to
            // renderCell. The lambda copies the pointer and the point because these locals are
            // gone when it runs, and the stepper must still exist then.
            return [stepper, upper] { QTest::mouseRelease(stepper, Qt::LeftButton, {}, upper); };
        }
        break;
    case State::focused:
        // A widget gets keyboard focus only in the active window, so the host is activated and
        // waited for before setFocus.
        QApplication::setActiveWindow(host);
        EXPECT_TRUE(QTest::qWaitForWindowActive(host));
        // Tab is given as the reason so that a widget which draws its ring only for keyboard focus
        // draws it here too.
        target->setFocus(Qt::TabFocusReason);
        break;
    case State::disabled:
        target->setEnabled(false);
        break;
    case State::copied:
        // A real click rather than a forced look: the component does its own copy and
        // confirmation, and the wait of up to a second lets the fade end.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        EXPECT_TRUE(waitUntil([&] { return restedAfterCopy(target); }, 1s));
        break;
    }
    // An empty function means there is nothing to undo; renderCell tests for that before calling
    // it.
    return {};
}

// Holds plain images, which stay valid after the widgets they were taken from are deleted.
struct Cell {
    QImage image;   // 1x
    QImage hiDpi;   // 2x, device pixel ratio 2
};

Cell renderCell(const Subject& subject, State state)
{
    // Owns the layout and, through it, the specimen. Everything is deleted on return, so cells do
    // not share widgets.
    auto host = std::make_unique<Canvas>();
    auto* layout = new QHBoxLayout(host.get());
    layout->setContentsMargins(8, 8, 8, 8);
    const Specimen specimen = subject.build();
    layout->addWidget(specimen.shown);
    host->adjustSize();
    host->show();
    // Lets the show, layout and any initial focus settle before the state is applied.
    QCoreApplication::processEvents();
    // Showing a window can give focus to a child. Without this, a resting cell could carry a focus
    // ring and the focused cell would no longer differ from it.
    if (QWidget* focused = QApplication::focusWidget(); focused && host->isAncestorOf(focused))
        focused->clearFocus();
    const auto release = enter(state, host.get(), specimen.target);
    // State changes schedule repaints and other events; they are handled before the picture is
    // taken.
    QCoreApplication::processEvents();
    Cell cell;
    // RGB32 carries no alpha, so the comparison in the test looks at colours alone.
    cell.image = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Renders the host a second time at double density instead of enlarging the first picture. A
    // host of 100 by 40 gives 200 by 80 pixels that still measure 100 by 40 in logical units.
    QPixmap hiDpi(host->size() * 2);
    hiDpi.setDevicePixelRatio(2);
    host->render(&hiDpi);
    cell.hiDpi = hiDpi.toImage().convertToFormat(QImage::Format_RGB32);
    // Runs after both pictures and before the host, with the stepper in it, is deleted.
    if (release)
        release();
    return cell;
}

constexpr int labelWidth = 110;
constexpr int headerHeight = 26;

// Lays the cells out in a table: component names down the left, states across.
QImage composeSheet(const QList<Subject>& subjects, const QList<QList<Cell>>& cells, const QList<State>& columns, int ratio)
{
    // Each column is as wide as its widest cell and each row as high as its highest. Sizes come
    // from the 1x images, which makes them logical units valid for both ratios.
    QList<int> widths(columns.size(), 0);
    QList<int> heights(subjects.size(), 0);
    for (qsizetype r = 0; r < subjects.size(); ++r) {
        for (qsizetype i = 0; i < subjects[r].states.size(); ++i) {
            const qsizetype c = columns.indexOf(subjects[r].states[i]);
            widths[c] = std::max(widths[c], cells[r][i].image.width());
            heights[r] = std::max(heights[r], cells[r][i].image.height());
        }
    }
    int width = labelWidth, height = headerHeight;
    for (int w : widths)
        width += w;
    for (int h : heights)
        height += h;
    // Only the pixel count grows with the ratio. With the device pixel ratio set, the painter
    // works in logical units, so the same coordinates below serve both sheets.
    QImage sheet(QSize(width, height) * ratio, QImage::Format_RGB32);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(vornTheme().windowBg);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(vornTheme().textSecondary);
    painter.setFont(themeCapsFont(10, QFont::DemiBold, 0.6));
    int x = labelWidth;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        painter.drawText(QRect(x + 8, 0, widths[c], headerHeight), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(stateName(columns[c])));
        x += widths[c];
    }
    int y = headerHeight;
    for (qsizetype r = 0; r < subjects.size(); ++r) {
        painter.setPen(vornTheme().textSecondary);
        painter.setFont(themeFont(11.5, QFont::Medium));
        painter.drawText(QRect(12, y, labelWidth - 12, heights[r]), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(subjects[r].name));
        for (qsizetype i = 0; i < subjects[r].states.size(); ++i) {
            // A subject may skip columns. On the controls sheet the columns are Resting, Pressed,
            // Focused and Disabled, so a subject with quietStates fills columns 0, 2 and 3 and
            // leaves Pressed blank.
            const qsizetype c = columns.indexOf(subjects[r].states[i]);
            int left = labelWidth;
            for (qsizetype k = 0; k < c; ++k)
                left += widths[k];
            QImage image = ratio == 2 ? cells[r][i].hiDpi : cells[r][i].image;
            image.setDevicePixelRatio(ratio);
            // Centres the cell in its row: a cell 30 high in a row of 40 starts 5 lower. The 1x
            // height is used for both ratios because the offset is in logical units.
            painter.drawImage(QPointF(left, y + (heights[r] - cells[r][i].image.height()) / 2), image);
        }
        y += heights[r];
    }
    return sheet;
}

QList<State> columnsOf(const QList<Subject>& subjects)
{
    QList<State> columns;
    // This list, not the subjects, sets the order of the columns. The break leaves the loop over
    // subjects once one of them has the state, and a state that none has gets no column.
    for (const State state : {State::resting, State::hover, State::pressed, State::focused, State::disabled, State::copied})
        for (const Subject& subject : subjects)
            if (subject.states.contains(state) && !columns.contains(state)) {
                columns.append(state);
                break;
            }
    return columns;
}

class StateSheetTest : public ::testing::TestWithParam<Look> {};

// Every state a component has shows: each cell differs from the resting one.
TEST_P(StateSheetTest, EveryStateShowsAndTheSheetsRenderToFiles)
{
    const Look look = GetParam();
    // Set up before the first widget is built and kept until the sheets are saved, because
    // composeSheet reads the current theme as well.
    Appearance appearance(look.scheme, look.enhanced);
    const QList<std::pair<const char*, QList<Subject>>> sheets{{"states-controls", controls},
                                                               {"states-rows-and-chips", rowsAndChips}};
    for (const auto& [name, subjects] : sheets) {
        QList<QList<Cell>> cells;
        for (const Subject& subject : subjects) {
            QList<Cell> row;
            for (const State state : subject.states) {
                row.append(renderCell(subject, state));
                if (state != State::resting) {
                    // An expectation rather than an assertion, so a failing state does not stop
                    // the remaining cells or the files that help to look into it.
                    EXPECT_NE(row.last().image, row.first().image) << subject.name << " shows no " << stateName(state) << " state";
                }
            }
            cells.append(row);
        }
        const QList<State> columns = columnsOf(subjects);
        // The look's name is part of the path, so that the looks do not overwrite each other's
        // files.
        const QString base = QStringLiteral("%1/%2-%3").arg(renderDir(), QString::fromLatin1(name), QString::fromLatin1(look.name));
        EXPECT_TRUE(composeSheet(subjects, cells, columns, 1).save(base + QStringLiteral(".png")));
        EXPECT_TRUE(composeSheet(subjects, cells, columns, 2).save(base + QStringLiteral("@2x.png")));
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, StateSheetTest, ::testing::ValuesIn(looks), lookName);

}
