#include "cli/run/run_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "cli/command_line_failure.h"
#include "tests/program_run.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

constexpr char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n-----END CERTIFICATE-----\n";

class RunChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("jichuan-checks-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(fs::create_directory(dir_)) << dir_;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).generic_string(); }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return PathOf(name);
  }

  fs::path dir_;
};

// The message of the RefusedInputFailure CheckRunFiles throws, or "" when it throws none.
std::string RefusalOf(const CliOptions& options) {
  try {
    CheckRunFiles(options);
  } catch (const RefusedInputFailure& failure) {
    return failure.Message().Bytes();
  }
  return "";
}

TEST_F(RunChecksTest, CertificateFileMustHoldAPemCertificate) {
  const std::string missing = PathOf("missing.pem");
  const std::string empty = WriteFile("empty.pem", "");
  const std::string key_only =
      WriteFile("key.pem", "-----BEGIN PRIVATE KEY-----\nMC4CAQ\n-----END PRIVATE KEY-----\n");
  const std::string der = WriteFile("cert.der", std::string("\x30\x82\x01\xB3\x30\x82", 6));
  const std::string bundle = WriteFile(
      "bundle.pem", "# authorities\n" + std::string(kCertificate) + std::string(kCertificate));
  const struct {
    const char* name;
    std::string path;
    std::string message;  // "" for none
  } cases[] = {
      {"Missing", missing,
       "jichuan-search: cannot read the --cacert file " + missing + ": No such file or directory."},
      {"Folder", dir_.generic_string(),
       "jichuan-search: cannot read the --cacert file " + dir_.generic_string() +
           ": it is a folder."},
      {"Empty", empty, "jichuan-search: the --cacert file " + empty + " holds no PEM certificate."},
      {"PrivateKeyOnly", key_only,
       "jichuan-search: the --cacert file " + key_only + " holds no PEM certificate."},
      {"DerNotPem", der, "jichuan-search: the --cacert file " + der + " holds no PEM certificate."},
      {"BundleAfterAComment", bundle, ""},
  };
  for (const auto& c : cases) {
    CliOptions options;
    options.cacert_path = c.path;
    EXPECT_EQ(RefusalOf(options), c.message) << c.name;
  }
}

TEST_F(RunChecksTest, OutputFilesMustBeWritableInAnExistingFolder) {
  const std::string in_missing_folder = PathOf("missing/failed.txt");
  const struct {
    const char* name;
    std::string path;
    std::string message;
  } cases[] = {
      {"FolderMissing", in_missing_folder,
       "jichuan-search: cannot write the OPTION file " + in_missing_folder +
           ": there is no folder " + PathOf("missing") + "."},
      {"FolderOfRootMissing", "/jichuan-no-such-folder/f.txt",
       "jichuan-search: cannot write the OPTION file /jichuan-no-such-folder/f.txt: there is no "
       "folder /jichuan-no-such-folder."},
      {"ParentIsAFile", WriteFile("plain", "x") + "/f.txt",
       "jichuan-search: cannot write the OPTION file " + PathOf("plain") +
           "/f.txt: there is no folder " + PathOf("plain") + "."},
      {"PathIsAFolder", dir_.generic_string(),
       "jichuan-search: cannot write the OPTION file " + dir_.generic_string() +
           ": it is a folder."},
  };
  const struct {
    const char* option;
    std::optional<std::string> CliOptions::*field;
  } options_of_files[] = {{"--failed", &CliOptions::failed_path},
                          {"--save-page", &CliOptions::save_page_path},
                          {"--output", &CliOptions::output_path}};
  for (const auto& [option, field] : options_of_files) {
    for (const auto& c : cases) {
      CliOptions options;
      options.*field = c.path;
      std::string message = c.message;
      message.replace(message.find("OPTION"), 6, option);
      EXPECT_EQ(RefusalOf(options), message) << option << " " << c.name;
    }
  }
}

TEST_F(RunChecksTest, WritableFilesAreLeftAsFound) {
  CliOptions options;
  options.save_page_path = WriteFile("page.html", "kept bytes");
  options.failed_path = PathOf("failed.txt");
  EXPECT_EQ(RefusalOf(options), "");
  EXPECT_EQ(test_support::ReadWholeFile(*options.save_page_path), "kept bytes");
  EXPECT_FALSE(fs::exists(*options.failed_path));
}

// A resumed run must be able to go on from the end of its --output file; the
// check leaves the file as it is either way.
TEST_F(RunChecksTest, ContinuedOutputMustEndAsItsFormatDoes) {
  const struct {
    const char* name;
    OutputFormat format;
    std::string bytes;  // the file's; "-" for no file
    bool refused;
  } cases[] = {
      {"ClosedArray", OutputFormat::kJson, "[\n  {\"title\": \"a\"}\n]\n", false},
      {"EmptyArray", OutputFormat::kJson, "[]\n", false},
      {"EmptyFile", OutputFormat::kJson, "", false},
      {"NoFile", OutputFormat::kJson, "-", false},
      // Ended at once after a whole row: finished by the resumed run.
      {"ArrayNotClosed", OutputFormat::kJson, "[\n  {\"title\": \"a\"}", false},
      {"ArrayCutInsideARow", OutputFormat::kJson, "[\n  {\"title\": \"a", false},
      {"NoArray", OutputFormat::kJson, "{\"title\": \"a\"}\n", true},
      {"CsvAfterRows", OutputFormat::kCsv, "title,url\r\na,b\r\n", false},
      {"JsonLinesAfterRows", OutputFormat::kJsonLines, "{\"title\": \"a\"}\n", false},
  };
  for (const auto& c : cases) {
    CliOptions options;
    options.format = c.format;
    options.start_at_utf8 = "kw";
    options.output_path = c.bytes == "-" ? PathOf("absent.json") : WriteFile("rows", c.bytes);
    const std::string expected =
        c.refused ? "jichuan-search: cannot continue the --output file " + *options.output_path +
                        ": it is no JSON array of rows as jichuan-search writes."
                  : "";
    EXPECT_EQ(RefusalOf(options), expected) << c.name;
    if (c.bytes == "-") {
      EXPECT_FALSE(fs::exists(*options.output_path)) << c.name;
    } else {
      EXPECT_EQ(test_support::ReadWholeFile(*options.output_path), c.bytes) << c.name;
    }
  }
}

#ifndef _WIN32
TEST_F(RunChecksTest, ReadOnlyPlaceIsRefusedWithTheSystemsReason) {
  // Nothing may make a file in /sys, the superuser included.
  CliOptions options;
  options.save_page_path = "/sys/jichuan-page.html";
  EXPECT_EQ(RefusalOf(options),
            "jichuan-search: cannot write the --save-page file /sys/jichuan-page.html: Permission "
            "denied.");
}

TEST_F(RunChecksTest, LinkThatLedNowhereStaysSoAndNothingIsMade) {
  const fs::path link = dir_ / "failed.txt";
  fs::create_symlink(dir_ / "target.txt", link);
  CliOptions options;
  options.failed_path = link.string();
  EXPECT_EQ(RefusalOf(options), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(fs::exists(dir_ / "target.txt"));
}
#endif

TEST(RunChecksWithoutFilesTest, NothingGivenNothingChecked) {
  EXPECT_EQ(RefusalOf(CliOptions{}), "");
}

}  // namespace
}  // namespace jichuan
