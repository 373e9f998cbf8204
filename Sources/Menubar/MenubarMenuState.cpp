/*
 * Turns the server's state, an optional bootstrap error and a port into one plain value for the
 * top of the menu. A switch on the state's kind begins from the struct's defaults, with the items
 * hidden and both flags false, so a branch sets only what differs. Nothing is kept between calls.
 */
#include "Menubar/MenubarMenuState.h"

#include "Shared/Localized.h"

namespace {

using Kind = ServerProcess::State::Kind;
using Tint = MenuEntry::Tint;
using Item = MenubarMenuState::Item;

constexpr Item kHidden{false, false};
constexpr Item kShown{true, true};
constexpr Item kShownDisabled{true, false};

} // namespace

MenubarMenuState MenubarMenuState::of(const std::optional<ServerProcess::State>& state,
                                      const std::optional<QString>& bootstrapError, qint64 port)
{
    MenubarMenuState result;
    // An absent state takes the stopped branch, so the failed branch can read state->message
    // without a check.
    const Kind kind = state ? state->kind : Kind::stopped;
    switch (kind) {
    case Kind::running:
        result.headerText = localized("menubar.header.running", "Server: running (port %1)").arg(port);
        result.headerTint = Tint::green;
        result.stop = kShown;
        // Set in this branch alone: an unresponsive server also fills the icon, but leaves the
        // entries that need it disabled.
        result.needsRunningServerEnabled = true;
        result.iconFilled = true;
        break;
    case Kind::unresponsive:
        result.headerText = localized("menubar.header.unresponsive",
                                      "Server: unresponsive (auto-recover or Force Restart)");
        result.headerTint = Tint::orange;
        result.stop = kShown;
        result.forceRestart = kShown;
        result.iconFilled = true;
        break;
    case Kind::failed:
        result.headerText = localized("menubar.header.failed", "Server: failed \u2014 %1").arg(state->message);
        result.headerTint = Tint::red;
        result.start = kShown;
        result.forceRestart = kShown;
        break;
    case Kind::stopped:
        // A server beside a bootstrap error can still start: only without one is Start refused.
        if (bootstrapError) {
            result.headerText = localized("menubar.header.bootstrap_failed", "Server: bootstrap failed (%1)")
                                    .arg(*bootstrapError);
            result.headerTint = Tint::red;
            // Start depends on whether a state exists, not on the error: a stopped state gives
            // {true, true}, an absent one {true, false}, visible but not choosable.
            result.start = state ? kShown : kShownDisabled;
        } else {
            result.headerText = localized("menubar.header.stopped", "Vorn stopped");
            result.headerTint = Tint::secondary;
            result.start = state ? kShown : kShownDisabled;
        }
        break;
    case Kind::starting:
        result.headerText = localized("menubar.header.starting", "Server: starting\u2026");
        result.headerTint = Tint::blue;
        result.stop = kShown;
        break;
    case Kind::stopping:
        result.headerText = localized("menubar.header.stopping", "Server: stopping\u2026");
        result.headerTint = Tint::orange;
        // Stop keeps its row but cannot be chosen again, while during starting it still works.
        result.stop = kShownDisabled;
        break;
    }
    return result;
}
