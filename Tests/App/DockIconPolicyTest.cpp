// The task-bar presence rules as sequences of events against a fake set of
// windows: what each sequence leaves the presence at, with the preference off
// and on.
#include "App/DockIconPolicy.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

using Policy = DockPolicyBackend::Policy;

// Drives DockIconPolicy through scripted steps against an in-memory backend and compares the
// presence left at the end. The test body turns a row's steps into calls on the policy, changes to
// the fake's windows or preference, or a run of the queued blocks. The policy owns the fake while
// the test keeps a reference to it, so both work on the same state. Window numbers become pointer
// values that are only compared here, never dereferenced.
const void* handle(int window)
{
    return reinterpret_cast<const void*>(static_cast<std::intptr_t>(window));
}

// Windows are numbers; a window in `refusing` stays visible when closed.
struct FakeWindows : DockPolicyBackend {
    Policy current = Policy::regular;
    bool preference = false;
    std::set<int> visible;
    std::set<int> refusing;
    std::deque<std::function<void()>> queued;
    std::function<void(int)> closing;  // the close notification the policy hears

    Policy policy() const override { return current; }
    void setPolicy(Policy policy) override { current = policy; }
    void activate() override {}
    bool showDockIcon() const override { return preference; }
    bool closeTitledWindows() override
    {
        // Iterates over a copy, because the loop erases from visible and erasing the current
        // element would invalidate the iterator.
        for (const int window : std::set<int>(visible)) {
            if (refusing.count(window))
                continue;  // a window that refuses to close never says it is closing
            // The notice goes out while the window is still in visible, so a listener that asks
            // for other windows has to pass this one as the exception. The callback is empty until
            // the test sets it.
            if (closing)
                closing(window);
            visible.erase(window);
        }
        // True means something stayed open: with windows 1 and 2 visible and 2 refusing, only 1 is
        // erased and the answer is true.
        return !visible.empty();
    }
    bool userWindowVisible(const void* except) const override
    {
        // A null except leaves out no window, since the rows use windows 1 and 2 and neither turns
        // into a null handle.
        for (const int window : visible)
            if (handle(window) != except)
                return true;
        return false;
    }
    // Holds the block instead of running it, so a row decides with its run steps when deferred
    // work happens relative to the other events.
    void later(std::function<void()> block) override { queued.push_back(std::move(block)); }
    void runQueued()
    {
        // Takes each block off the queue before calling it, so a block may queue another one; that
        // one runs in the same drain.
        while (!queued.empty()) {
            auto block = std::move(queued.front());
            queued.pop_front();
            block();
        }
    }
};

// The events a row can be built from. closeButton only sends the close notice for window 1 and
// removes it, while closeWindowCommand goes through the policy, which is what lets rows tell the
// two ways of closing apart.
enum class Step { launch, flip, open, openRefusing, closeButton, closeWindowCommand, prefOn, prefOff, unrelatedPref, run };

struct Sequence {
    const char* name;
    bool preference;  // "showDockIcon" at the start
    std::vector<Step> steps;
    // Compared after the final drain, not right after the last step.
    Policy expected;
};

void PrintTo(const Sequence& row, std::ostream* out)
{
    *out << row.name;
}

class DockIconPolicySequence : public ::testing::TestWithParam<Sequence> {};

}

TEST_P(DockIconPolicySequence, EndsAtTheExpectedPresence)
{
    const Sequence& sequence = GetParam();
    auto owned = std::make_unique<FakeWindows>();
    // Taken before the move below; moving the unique_ptr hands over the pointer and leaves the
    // object where it is, so the reference stays good.
    FakeWindows& windows = *owned;
    windows.preference = sequence.preference;
    DockIconPolicy policy(std::move(owned));
    // Set once the policy exists, because the lambda captures it. It uses the same handle() as
    // userWindowVisible, so the closing window compares equal to the exception there.
    windows.closing = [&](int window) { policy.userWindowWillClose(handle(window)); };

    for (const Step step : sequence.steps) {
        switch (step) {
        case Step::launch:
            policy.applicationWillFinishLaunching();
            policy.applicationDidFinishLaunching();
            break;
        case Step::flip:
            policy.scheduleAccessoryPolicyFlip();
            break;
        case Step::open:
            // The window is visible before the policy hears of it, so a check made during the call
            // already finds it.
            windows.visible.insert(1);
            policy.presentingAppView();
            break;
        case Step::openRefusing:
            windows.visible.insert(2);
            windows.refusing.insert(2);
            policy.userWindowBecameMain();
            break;
        case Step::closeButton:
            // Notice first, removal second, the same order as in closeTitledWindows.
            windows.closing(1);
            windows.visible.erase(1);
            break;
        case Step::closeWindowCommand:
            policy.hideWindowsAndDropDockIcon();
            break;
        case Step::prefOn:
            // The preference changes before the notification, so the policy reads the new value
            // when it reacts.
            windows.preference = true;
            policy.defaultsDidChange();
            break;
        case Step::prefOff:
            windows.preference = false;
            policy.defaultsDidChange();
            break;
        case Step::unrelatedPref:
            windows.current = Policy::regular;  // a window came forward meanwhile
            policy.defaultsDidChange();
            break;
        case Step::run:
            windows.runQueued();
            break;
        }
    }
    // Rows such as "launch_then_flip" have no run step, so whatever is still queued runs here
    // before the check.
    windows.runQueued();
    EXPECT_EQ(windows.current, sequence.expected);
}

// Several rows form pairs that differ in one thing: launch and flip end at accessory with the
// preference off and at regular with it on. In "refusing_window_keeps_it" window 2 survives the
// close command, closeTitledWindows returns true, and the presence stays regular.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DockIconPolicySequence,
    ::testing::Values(
        Sequence {"launch_then_flip", false, {Step::launch, Step::flip}, Policy::accessory},
        Sequence {"launch_then_flip_with_pref", true, {Step::launch, Step::flip}, Policy::regular},
        Sequence {"open_main_window", false, {Step::launch, Step::flip, Step::run, Step::open}, Policy::regular},
        Sequence {"close_button_keeps_presence", false,
                  {Step::launch, Step::flip, Step::run, Step::open, Step::closeButton}, Policy::regular},
        Sequence {"close_window_command_drops_it", false,
                  {Step::launch, Step::flip, Step::run, Step::open, Step::closeWindowCommand}, Policy::accessory},
        Sequence {"close_window_command_twice", false,
                  {Step::launch, Step::run, Step::open, Step::closeWindowCommand, Step::run, Step::closeWindowCommand},
                  Policy::accessory},
        Sequence {"refusing_window_keeps_it", false,
                  {Step::launch, Step::run, Step::openRefusing, Step::closeWindowCommand}, Policy::regular},
        Sequence {"close_window_command_with_pref", true,
                  {Step::launch, Step::run, Step::open, Step::closeWindowCommand}, Policy::regular},
        Sequence {"pref_on_while_hidden", false, {Step::launch, Step::flip, Step::run, Step::prefOn}, Policy::regular},
        Sequence {"pref_off_while_hidden", true, {Step::launch, Step::run, Step::prefOff}, Policy::accessory},
        Sequence {"pref_off_with_a_window_open", true, {Step::launch, Step::run, Step::open, Step::prefOff},
                  Policy::regular},
        Sequence {"unrelated_pref_changes_nothing", false,
                  {Step::launch, Step::flip, Step::run, Step::unrelatedPref}, Policy::regular}),
    [](const auto& info) { return std::string(info.param.name); });
