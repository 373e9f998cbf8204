/*
 * Checks the whole tray menu state computed from three inputs: the server state, if there is a
 * server, a bootstrap error, if there is one, and the port. Each table row names the inputs and
 * every expected output, and one parameterized test compares them field by field, so a new state
 * needs only a new row.
 */
#include "Menubar/MenubarMenuState.h"

#include <gtest/gtest.h>

namespace {

using State = ServerProcess::State;
using Tint = MenuEntry::Tint;
using Item = MenubarMenuState::Item;

// The first flag is visibility, the second whether the item can be used. Items are compared as a
// whole, so a hidden item must also be reported as not enabled.
constexpr Item hidden{false, false};
constexpr Item shown{true, true};
constexpr Item disabled{true, false};

struct StateCase {
    const char* name;
    std::optional<State> state;  // none: no server
    std::optional<QString> bootstrapError;
    const char* header;
    Tint tint;
    Item start, stop, forceRestart;
    bool linksEnabled;
    bool iconFilled;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class MenuStateTable : public testing::TestWithParam<StateCase> {};

TEST_P(MenuStateTable, FollowsTheServerState)
{
    const StateCase& c = GetParam();
    const MenubarMenuState s = MenubarMenuState::of(c.state, c.bootstrapError, 8123);
    // The expected headers hold a dash and an ellipsis outside ASCII, so they are decoded as
    // UTF-8.
    EXPECT_EQ(s.headerText, QString::fromUtf8(c.header));
    EXPECT_EQ(s.headerTint, c.tint);
    EXPECT_EQ(s.start, c.start);
    EXPECT_EQ(s.stop, c.stop);
    EXPECT_EQ(s.forceRestart, c.forceRestart);
    // Stricter than the filled icon: an unresponsive server keeps the icon filled while the links
    // that need an answer from it are off.
    EXPECT_EQ(s.needsRunningServerEnabled, c.linksEnabled);
    EXPECT_EQ(s.iconFilled, c.iconFilled);
}

// Without a server, Start stays visible but disabled, whether or not an error is known. While
// stopping, Stop is visible but disabled. The last two rows fix the precedence: a bootstrap error
// replaces the header and tint of a stopped server, but a running server hides it. Force Restart
// appears only for the unresponsive and failed states.
INSTANTIATE_TEST_SUITE_P(States, MenuStateTable, testing::Values(
    StateCase{"running", State::running(42), {}, "Server: running (port 8123)", Tint::green, hidden, shown, hidden, true, true},
    StateCase{"unresponsive", State::unresponsive(42), {}, "Server: unresponsive (auto-recover or Force Restart)",
              Tint::orange, hidden, shown, shown, false, true},
    StateCase{"failed", State::failed("exit 1"), {}, "Server: failed — exit 1", Tint::red, shown, hidden, shown, false, false},
    StateCase{"stopped", State::stopped(), {}, "Vorn stopped", Tint::secondary, shown, hidden, hidden, false, false},
    StateCase{"starting", State::starting(), {}, "Server: starting…", Tint::blue, hidden, shown, hidden, false, false},
    StateCase{"stopping", State::stopping(), {}, "Server: stopping…", Tint::orange, hidden, disabled, hidden, false, false},
    StateCase{"bootstrapFailed", std::nullopt, QStringLiteral("no runtime"), "Server: bootstrap failed (no runtime)",
              Tint::red, disabled, hidden, hidden, false, false},
    StateCase{"noServerNoError", std::nullopt, {}, "Vorn stopped", Tint::secondary, disabled, hidden, hidden, false, false},
    // A server that exists beside a bootstrap error shows the error but can start.
    StateCase{"serverBesideBootstrapError", State::stopped(), QStringLiteral("port busy"),
              "Server: bootstrap failed (port busy)", Tint::red, shown, hidden, hidden, false, false},
    StateCase{"runningBesideBootstrapError", State::running(7), QStringLiteral("shim"), "Server: running (port 8123)",
              Tint::green, hidden, shown, hidden, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
