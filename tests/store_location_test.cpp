/*
 * Each test points the environment variables into a temporary folder, calls UsersOwnStorePath, and
 * checks the path it gives and the folder it makes, or the StoreFailure it throws. The fixture
 * saves the variables before a test and puts them back after it, so a test may set them freely.
 * Windows is tested through LOCALAPPDATA, other systems through a table of XDG_DATA_HOME and HOME
 * values.
 */
#include "store/store_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "store/store_failure.h"
#include "tests/temporary_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

// Sets or, for nothing, unsets an environment variable.
void SetVariable(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // An empty value makes _putenv_s remove the variable, so here empty and unset are the same.
  _putenv_s(name, value ? value->c_str() : "");
#else
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
#endif
}

// Unset gives nothing and set but empty gives "", so that TearDown can restore either. The value
// is copied because a later setenv may invalidate getenv's pointer.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// u8string() gives char8_t characters, which don't convert to std::string by themselves, so they
// are copied one by one.
std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class StoreLocationTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) saved_.push_back(Variable(name));
  }
  void TearDown() override {
    // saved_[i] belongs to kVariables[i], since SetUp pushed the values in that same order.
    for (size_t i = 0; i < std::size(kVariables); ++i) SetVariable(kVariables[i], saved_[i]);
  }

#ifdef _WIN32
  static constexpr const char* kVariables[] = {"LOCALAPPDATA"};
#else
  static constexpr const char* kVariables[] = {"XDG_DATA_HOME", "HOME"};
#endif
  std::vector<std::optional<std::string>> saved_;
  TemporaryFolder folder_{"jichuan-place-"};
  // Must stay declared after folder_: members are initialized in order of declaration, and this
  // one reads folder_.
  const fs::path dir_ = folder_.Path();
};

#ifdef _WIN32

TEST_F(StoreLocationTest, LocalAppDataHoldsTheStoreAndItsFolderIsMade) {
  SetVariable("LOCALAPPDATA", dir_.string());
  EXPECT_EQ(UsersOwnStorePath(), Utf8Of(dir_ / "jichuan" / "store.sqlite"));
  EXPECT_TRUE(fs::is_directory(dir_ / "jichuan"));
}

TEST_F(StoreLocationTest, NoLocalAppDataIsNoPlace) {
  SetVariable("LOCALAPPDATA", std::nullopt);
  EXPECT_THROW(UsersOwnStorePath(), StoreFailure);
}

#else

// Where XDG_DATA_HOME and HOME put the store, relative to the test's folder
// (an absolute value below it is written "@/..."); nothing for no place.
struct PlaceCase {
  const char* name;
  std::optional<std::string> data_home;
  std::optional<std::string> home;
  std::optional<std::string> store;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one from StoreLocationTest.
class StorePlaceTest : public StoreLocationTest, public testing::WithParamInterface<PlaceCase> {
 protected:
  std::optional<std::string> Resolved(const std::optional<std::string>& value) const {
    if (!value || !value->starts_with("@/")) return value;
    // Drops "@/" with its slash: joined to "/data", dir_ would be replaced as a whole, while
    // "data" gives a path below it.
    return (dir_ / value->substr(2)).string();
  }
};

TEST_P(StorePlaceTest, StoreIsWhereTheVariablesSay) {
  SetVariable("XDG_DATA_HOME", Resolved(GetParam().data_home));
  SetVariable("HOME", Resolved(GetParam().home));
  const std::optional<std::string> expected = Resolved(GetParam().store);
  if (!expected) {
    EXPECT_THROW(UsersOwnStorePath(), StoreFailure);
    return;
  }
  EXPECT_EQ(UsersOwnStorePath(), *expected);
  EXPECT_TRUE(fs::is_directory(fs::path(*expected).parent_path()));
}

// An absolute XDG_DATA_HOME wins, with or without HOME. Unset, empty or relative, it is passed
// over for .local/share below HOME, and when HOME is no absolute path either, there is no place.
INSTANTIATE_TEST_SUITE_P(
    Variables, StorePlaceTest,
    testing::Values(
        PlaceCase{"DataHome", "@/data", "@/home", "@/data/jichuan/store.sqlite"},
        PlaceCase{"DataHomeWithoutHome", "@/data", std::nullopt, "@/data/jichuan/store.sqlite"},
        PlaceCase{"DataHomeUnset", std::nullopt, "@/home",
                  "@/home/.local/share/jichuan/store.sqlite"},
        PlaceCase{"DataHomeEmpty", "", "@/home", "@/home/.local/share/jichuan/store.sqlite"},
        PlaceCase{"DataHomeRelative", "data", "@/home", "@/home/.local/share/jichuan/store.sqlite"},
        PlaceCase{"NeitherSet", std::nullopt, std::nullopt, std::nullopt},
        PlaceCase{"HomeRelative", std::nullopt, "home", std::nullopt},
        PlaceCase{"HomeEmpty", "", "", std::nullopt}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(StoreLocationTest, ExistingFolderIsUsedAsItIs) {
  fs::create_directories(dir_ / "jichuan");
  // The unnamed stream closes at the end of this statement, so "kept" is in the file before the
  // path is asked for.
  std::ofstream(dir_ / "jichuan" / "store.sqlite") << "kept";
  SetVariable("XDG_DATA_HOME", dir_.string());
  EXPECT_EQ(UsersOwnStorePath(), (dir_ / "jichuan" / "store.sqlite").string());
  std::ifstream kept(dir_ / "jichuan" / "store.sqlite");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST_F(StoreLocationTest, FolderThatCannotBeMadeIsNamed) {
  // A plain file where a folder is needed makes creation fail for root too, whom permission bits
  // would not stop.
  std::ofstream(dir_ / "file") << "not a folder";
  SetVariable("XDG_DATA_HOME", (dir_ / "file").string());
  try {
    UsersOwnStorePath();
    FAIL() << "a folder was made below a file";
  } catch (const StoreFailure& failure) {
    const std::string message = failure.what();
    // rfind from position 0 can match only at the start, so this tests a prefix. The reason after
    // the last ": " is left open.
    EXPECT_EQ(message.rfind("jichuan-search: cannot make the folder " +
                                Utf8Of(dir_ / "file" / "jichuan") + ": ",
                            0),
              0u)
        << message;
  }
}

#endif

}  // namespace
}  // namespace jichuan
