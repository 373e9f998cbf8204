/*
 * Replays short histories of health successes and restart requests against a fresh
 * AutoRestartBudget, and checks which attempt number each request gets, or that it gets none once
 * the allowance is spent. The times are computed from one starting point and handed in, so a
 * stretch of a minute costs no waiting.
 */
#include "Server/AutoRestartBudget.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Clock = AutoRestartBudget::Clock;

// One step: a health success or a restart request at a time (seconds from t0).
struct Step {
    enum Kind { healthy, restart } kind;
    double at;
    std::optional<int> expected;  // for restart: the attempt number or none
};

struct BudgetCase {
    const char* name;
    std::vector<Step> steps;
};

// A stretch counts from its first health success: in the second row 1 to 61 is 60 s and the count
// starts over at 1, while in the third 1 to 30 is only 29 s and the request is attempt 2.
const BudgetCase kCases[] = {
    {"three_then_spent", {{Step::restart, 0, 1}, {Step::restart, 1, 2}, {Step::restart, 2, 3}, {Step::restart, 3, std::nullopt}}},
    {"healthy_stretch_restores_on_next_restart", {{Step::restart, 0, 1}, {Step::healthy, 1, {}}, {Step::restart, 61, 1}}},
    {"short_stretch_does_not_restore", {{Step::restart, 0, 1}, {Step::healthy, 1, {}}, {Step::restart, 30, 2}}},
    {"stretch_noticed_by_health", {{Step::restart, 0, 1}, {Step::restart, 1, 2}, {Step::healthy, 2, {}}, {Step::healthy, 62, {}}, {Step::restart, 63, 1}}},
    {"spent_stays_spent_without_health", {{Step::restart, 0, 1}, {Step::restart, 0, 2}, {Step::restart, 0, 3}, {Step::restart, 100, std::nullopt}}},
};

class Budget : public ::testing::TestWithParam<BudgetCase> {};

}

TEST_P(Budget, FollowsTheAllowance)
{
    AutoRestartBudget budget;
    const Clock::time_point t0 = Clock::now();
    for (const Step& step : GetParam().steps) {
        const auto at = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step.at));
        if (step.kind == Step::healthy)
            budget.recordHealthy(at);
        else
            EXPECT_EQ(budget.consumeRestart(at), step.expected) << "at " << step.at;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Budget, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
