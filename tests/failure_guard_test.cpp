/*
 * Checks which thrown objects each of the two guards turns into an error text. Every case runs a
 * throwing function under the start-up guard, the handler guard or both, with a recording display
 * in place of a real box. The guards differ on silent failures and on objects that are not
 * failures.
 */
#include "desktop/failure_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>

#include "search/failure.h"

namespace jichuan {
namespace {

// Runs `guard` around `thrower` and gives the one text shown, if any.
template <class Guard>
std::optional<ByteText> ShownBy(Guard guard, const std::function<void()>& thrower) {
  // Stays empty when the display is not called, which keeps "no box" apart from "a box with empty
  // text".
  std::optional<ByteText> shown;
  int boxes = 0;
  guard(thrower, [&](const ByteText& text) {
    shown = text;
    ++boxes;
  });
  EXPECT_LE(boxes, 1);
  return shown;
}

// Start-up has to return 0 whether or not something was thrown, so the check sits here and runs in
// every start-up case.
const auto kStartUp = [](const std::function<void()>& steps, const ErrorTextDisplay& show) {
  EXPECT_EQ(RunStartUpGuarded(steps, show), 0);
};
const auto kHandler = [](const std::function<void()>& handler, const ErrorTextDisplay& show) {
  RunHandlerGuarded(handler, show);
};

TEST(FailureGuardTest, NothingThrownShowsNothing) {
  EXPECT_EQ(ShownBy(kStartUp, [] {}), std::nullopt);
  EXPECT_EQ(ShownBy(kHandler, [] {}), std::nullopt);
}

TEST(FailureGuardTest, FailureIsShownUnderTheFullStopRule) {
  const auto reply = [] { throw Failure("404 Not Found"); };
  EXPECT_EQ(ShownBy(kStartUp, reply), ByteText("404 Not Found."));
  EXPECT_EQ(ShownBy(kHandler, reply), ByteText("404 Not Found."));
}

// std::bad_alloc is not one of the program's own failures, yet both guards give it a text, with
// the full stop added.
TEST(FailureGuardTest, ExhaustedMemoryIsShownAsOutOfMemory) {
  const auto exhausted = [] { throw std::bad_alloc(); };
  EXPECT_EQ(ShownBy(kStartUp, exhausted), ByteText("Out of memory."));
  EXPECT_EQ(ShownBy(kHandler, exhausted), ByteText("Out of memory."));
}

TEST(FailureGuardTest, SilentKindIsShownOnlyAtStartUp) {
  const auto silent = [] { throw SilentFailure(); };
  EXPECT_EQ(ShownBy(kStartUp, silent), ByteText());
  EXPECT_EQ(ShownBy(kHandler, silent), std::nullopt);
}

// An int has no common base with the exception classes, so start-up has to catch whatever type is
// thrown.
TEST(FailureGuardTest, StartUpShowsAnyOtherObjectAsAnEmptyText) {
  EXPECT_EQ(ShownBy(kStartUp, [] { throw 42; }), ByteText());
  EXPECT_EQ(ShownBy(kStartUp, [] { throw std::runtime_error("not ours"); }), ByteText());
}

// The exception passes through the guard and through ShownBy, which then returns no value; the
// type must arrive unchanged.
TEST(FailureGuardTest, HandlerLetsObjectsThatAreNotFailuresGoOn) {
  EXPECT_THROW(ShownBy(kHandler, [] { throw std::runtime_error("not ours"); }), std::runtime_error);
}

}  // namespace
}  // namespace jichuan
