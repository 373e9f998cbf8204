/*
 * Runs a table of key presses through outcome, which maps a key, its modifiers and the state of
 * the input to an Outcome. An Outcome holds an Action and, for some actions, an AskAIInputCommand;
 * the empty one stands for keys that get no special treatment, such as a plain Return that makes a
 * line. Each row becomes its own test.
 */
#include "AskAI/AskAIInputKeys.h"

#include <gtest/gtest.h>

namespace {

using namespace AskAIInputKeys;
using Command = AskAIInputCommand;

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The name does not affect the result; it is printed when a row fails, to tell which one it was.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Context context;
    Outcome expected;
};

const Context idle{};
// Fields not named in these initialisers keep the defaults of Context, so each constant differs
// from idle only in what it spells out.
const Context onEnter{.sendOnEnter = true};
const Context suggesting{.suggestionsVisible = true};
const Context composingOnEnter{.sendOnEnter = true, .composing = true};

// Builds the outcome for any command that runs directly, not just submit. Ctrl+Return is written
// out in the table instead, because it uses commitCommand.
Outcome sends(Command command) { return {Action::command, command}; }

class InputKey : public testing::TestWithParam<KeyCase> {};

TEST_P(InputKey, MapsToItsCommand)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(outcome(c.key, c.modifiers, c.context), c.expected) << c.name;
}

// The order of precedence shows in the Return rows: visible suggestions take a plain Return, and a
// composition turns it into commitOnly even when sendOnEnter is set. Ctrl+Return gives
// commitCommand with submit in every state listed, suggestions and composition included. Keypad
// and group-switch modifiers are disregarded, so Ctrl with keypad Enter still sends, but Alt or an
// extra Shift cancels the match: Ctrl+Shift+Return and Alt+Return give nothing even with
// sendOnEnter. Shift also separates copying the selection from copying the last answer, and undo
// from redo.
INSTANTIATE_TEST_SUITE_P(
    Table, InputKey,
    testing::Values(
        KeyCase{"Return makes a line", Qt::Key_Return, none, idle, {}},
        KeyCase{"Shift+Return makes a line", Qt::Key_Return, shift, idle, {}},
        KeyCase{"Ctrl+Return sends", Qt::Key_Return, ctrl, idle, {Action::commitCommand, Command::submit}},
        KeyCase{"Ctrl+keypad Enter sends", Qt::Key_Enter, ctrl | Qt::KeypadModifier, idle,
                {Action::commitCommand, Command::submit}},
        KeyCase{"Return sends on Enter", Qt::Key_Return, none, onEnter, sends(Command::submit)},
        KeyCase{"Shift+Return still a line", Qt::Key_Return, shift, onEnter, {}},
        KeyCase{"Return during a composition only commits", Qt::Key_Return, none, composingOnEnter,
                {Action::commitOnly}},
        KeyCase{"Ctrl+Return during a composition commits and sends", Qt::Key_Return, ctrl, composingOnEnter,
                {Action::commitCommand, Command::submit}},
        KeyCase{"Return takes a suggestion", Qt::Key_Return, none, suggesting, sends(Command::acceptSuggestion)},
        KeyCase{"Ctrl+Return sends past suggestions", Qt::Key_Return, ctrl, suggesting,
                {Action::commitCommand, Command::submit}},
        KeyCase{"Tab takes a suggestion", Qt::Key_Tab, none, suggesting, sends(Command::acceptSuggestion)},
        KeyCase{"Tab without suggestions is a tab", Qt::Key_Tab, none, idle, {}},
        KeyCase{"Up moves the selection", Qt::Key_Up, none, suggesting, sends(Command::suggestionUp)},
        KeyCase{"Down moves the selection", Qt::Key_Down, none, suggesting, sends(Command::suggestionDown)},
        KeyCase{"Down without suggestions moves the caret", Qt::Key_Down, none, idle, {}},
        KeyCase{"Escape", Qt::Key_Escape, none, idle, sends(Command::escape)},
        KeyCase{"Ctrl+. stops", Qt::Key_Period, ctrl, idle, sends(Command::stop)},
        KeyCase{"Ctrl+N starts anew", Qt::Key_N, ctrl, idle, sends(Command::newConversation)},
        KeyCase{"Ctrl+N with a layout group held", Qt::Key_N, ctrl | Qt::GroupSwitchModifier, idle,
                sends(Command::newConversation)},
        KeyCase{"Ctrl+Shift+C copies the answer", Qt::Key_C, ctrlShift, idle, sends(Command::copyLastAnswer)},
        KeyCase{"Ctrl+C copies the selection", Qt::Key_C, ctrl, idle, {Action::copy}},
        KeyCase{"Ctrl+V pastes", Qt::Key_V, ctrl, idle, {Action::paste}},
        KeyCase{"Ctrl+X cuts", Qt::Key_X, ctrl, idle, {Action::cut}},
        KeyCase{"Ctrl+A selects all", Qt::Key_A, ctrl, idle, {Action::selectAll}},
        KeyCase{"Ctrl+Z undoes", Qt::Key_Z, ctrl, idle, {Action::undo}},
        KeyCase{"Ctrl+Shift+Z redoes", Qt::Key_Z, ctrlShift, idle, {Action::redo}},
        KeyCase{"Ctrl+Shift+Return is nothing", Qt::Key_Return, ctrlShift, onEnter, {}},
        KeyCase{"Ctrl+Alt+N is nothing", Qt::Key_N, ctrl | Qt::AltModifier, idle, {}},
        KeyCase{"Alt+Return is nothing", Qt::Key_Return, Qt::AltModifier, onEnter, {}}));

}
