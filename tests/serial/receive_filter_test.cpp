// The receive side's sorting of bytes into data and XON/XOFF commands, and
// the waiter's time budget: both pure, so every case is one table row.
#include <gtest/gtest.h>

#include "serial/fd_line.h"
#include "serial/poll_waiter.h"

namespace rb {
namespace {

// One row of the receive filter: the bytes that arrive, whether XON/XOFF are honoured, the pause
// state beforehand, how many data bytes the buffer may hold, and the data and pause state expected
// afterwards. For example, "OverrunDropsDataButNotCommands" has a limit of 3, so "abc" is kept and
// "d" is dropped, but the trailing XOFF still pauses.
struct FilterCase {
  const char* name;
  std::string received;
  bool softFlow;
  bool startPaused;
  size_t limit;
  std::string expectData;
  bool expectPaused;
};

class ReceiveFilter : public ::testing::TestWithParam<FilterCase> {};

// The whole row is fed in one call to a fresh ReceiveState whose only preset is the pause flag.
// The data is compared as a string so NUL and high bytes count.
TEST_P(ReceiveFilter, SortsDataFromFlowCommands) {
  const FilterCase& c = GetParam();
  ReceiveState state;
  state.paused = c.startPaused;
  AcceptReceived(c.received, c.softFlow, state, c.limit);
  EXPECT_EQ(std::string(state.data.begin(), state.data.end()), c.expectData);
  EXPECT_EQ(state.paused, c.expectPaused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveFilter,
    ::testing::Values(
        FilterCase{"XoffPausesAndIsNotData", "a\x13z", true, false, 100, "az", true},
        FilterCase{"XonResumes", "\x13\x11x", true, false, 100, "x", false},
        FilterCase{"XonAlone", "\x11", true, true, 100, "", false},
        FilterCase{"LastCommandWins", "\x11\x13", true, false, 100, "", true},
        FilterCase{"WithoutSoftFlowTheyAreData", "\x13\x11", false, false, 100, "\x13\x11", false},
        FilterCase{"WithoutSoftFlowPauseStays", "\x11", false, true, 100, "\x11", true},
        FilterCase{"HighAndNulBytesKept", std::string("\x00\xff\x80", 3), true, false, 100,
                   std::string("\x00\xff\x80", 3), false},
        FilterCase{"OverrunDropsDataButNotCommands", "abcd\x13", true, false, 3, "abc", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A pendingMs of -1 stands for nothing pending, as the first and fifth rows show.
struct BudgetCase {
  int maxMs;
  int pendingMs;
  int expect;
};

class WaitBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(WaitBudget, HeldEscapeShortensTheWait) {
  const BudgetCase& c = GetParam();
  EXPECT_EQ(WaitBudgetMs(c.maxMs, c.pendingMs), c.expect);
}

// The rows give the smaller of maxMs and pendingMs when pendingMs is 0 or more, otherwise maxMs,
// never below 0: {1000,30} gives 30, {20,30} gives 20 and {-5,-1} gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, WaitBudget,
                         ::testing::Values(BudgetCase{1000, -1, 1000}, BudgetCase{1000, 30, 30},
                                           BudgetCase{20, 30, 20}, BudgetCase{1000, 0, 0},
                                           BudgetCase{-5, -1, 0}, BudgetCase{-5, 30, 0}));

}  // namespace
}  // namespace rb
