#include "cli/run/run_interruption.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace jichuan {
namespace {

TEST(RunInterruptionTest, FirstInterruptionIsNotedAndKept) {
  RunInterruption interruption;
  EXPECT_FALSE(RunInterruption::Interrupted());
  EXPECT_EQ(RunInterruption::ExitStatus(), 0);
  RunInterruption::Note(143);
  EXPECT_TRUE(RunInterruption::Interrupted());
  EXPECT_EQ(RunInterruption::ExitStatus(), 143);
  // A second request to end changes nothing.
  RunInterruption::Note(143);
  EXPECT_EQ(RunInterruption::ExitStatus(), 143);
}

TEST(RunInterruptionTest, EachRunStartsUninterrupted) {
  {
    RunInterruption first;
    RunInterruption::Note(130);
  }
  RunInterruption second;
  EXPECT_FALSE(RunInterruption::Interrupted());
}

// It writes the last words prepared, the latest only, before it ends.
TEST(RunInterruptionDeathTest, SecondCtrlCEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        RunInterruption interruption;
        RunInterruption::PrepareLastWords("go on from kw01\n");
        RunInterruption::PrepareLastWords("go on from kw02\n");
        RunInterruption::Note(130);
        RunInterruption::Note(130);
        std::this_thread::sleep_for(std::chrono::seconds(30));
      },
      testing::ExitedWithCode(130), "^go on from kw02\n$");
}

#ifdef _WIN32
// Ctrl-C and Ctrl-Break are noted instead of ending the process; closing the
// console is left to the system.
TEST(RunInterruptionTest, ConsoleControlEventsAreNoted) {
  {
    RunInterruption interruption;
    EXPECT_TRUE(RunInterruption::OnConsoleControl(CTRL_BREAK_EVENT));
    EXPECT_EQ(RunInterruption::ExitStatus(), 143);
  }
  {
    RunInterruption interruption;
    EXPECT_FALSE(RunInterruption::OnConsoleControl(CTRL_CLOSE_EVENT));
    EXPECT_FALSE(RunInterruption::Interrupted());
    EXPECT_TRUE(RunInterruption::OnConsoleControl(CTRL_C_EVENT));
    EXPECT_EQ(RunInterruption::ExitStatus(), 130);
  }
}
#else
struct SignalCase {
  const char* name;
  int signal;
  int status;
};

class RunInterruptionSignalTest : public testing::TestWithParam<SignalCase> {};

// The signal is noted instead of ending the process, and the handler that
// was there before is back afterwards.
TEST_P(RunInterruptionSignalTest, SignalIsNotedWhileARunLasts) {
  struct sigaction before {};
  sigaction(GetParam().signal, nullptr, &before);
  {
    RunInterruption interruption;
    std::raise(GetParam().signal);
    EXPECT_TRUE(RunInterruption::Interrupted());
    EXPECT_EQ(RunInterruption::ExitStatus(), GetParam().status);
  }
  struct sigaction after {};
  sigaction(GetParam().signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, RunInterruptionSignalTest,
                         testing::Values(SignalCase{"Interrupt", SIGINT, 130},
                                         SignalCase{"Terminate", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace jichuan
