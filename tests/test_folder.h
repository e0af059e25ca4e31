// A scratch folder of the running test's own, for tests that write files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

namespace jichuan::test_support {

// Makes and gives an empty folder under the test temporary folder named by
// `prefix`, this process and the running test, so that tests run at the same
// time never share one. A parameterised test's "/" becomes "_", which a
// folder name can hold. Example: in test A of process 42, TestFolder("x_")
// gives <temp>/x_42_A.
inline std::filesystem::path TestFolder(std::string_view prefix) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) /
      (std::string(prefix) + std::to_string(getpid()) + "_" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace jichuan::test_support
