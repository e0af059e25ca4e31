// A call out of the program (the message box, the desktop's opener) that tests
// put something else in the place of, so that nothing modal waits and nothing
// is really opened. Each window keeps one per such call.
#pragma once

#include <utility>

namespace jichuan {

// Holds the function a call goes through (a std::function type): the standard
// one until Replace puts another in its place. Not safe to replace while
// another thread calls it.
template <class Function>
class ReplaceableCall {
 public:
  explicit ReplaceableCall(Function standard) : current_(std::move(standard)) {}

  // Puts `function` in the place of the current one and gives that one back.
  Function Replace(Function function) { return std::exchange(current_, std::move(function)); }

  template <class... Args>
  void operator()(Args&&... args) const {
    current_(std::forward<Args>(args)...);
  }

 private:
  Function current_;
};

}  // namespace jichuan
