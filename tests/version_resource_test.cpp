// Both programs' version resource as Windows reads it: the numbers and texts
// that a file's properties and the Task Manager show, the numbers being the
// build's own version.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace jichuan {
namespace {

// A host path as Windows sees it under Wine, where the host's root is drive Z:.
std::wstring WindowsPath(const std::string& host_path) {
  std::wstring path = host_path.starts_with('/') ? L"Z:" : L"";
  for (const char c : host_path) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return path;
}

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The version resource of one program file, read as Explorer reads it.
class VersionResource {
 public:
  explicit VersionResource(const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data_.data())) data_.clear();
  }

  bool Found() const { return !data_.empty(); }

  const VS_FIXEDFILEINFO* Fixed() { return static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\")); }

  // The language and code page of the resource's one block of texts.
  DWORD Translation() {
    const auto* pair = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation"));
    return pair == nullptr ? 0 : MAKELONG(pair[1], pair[0]);
  }

  // The text `name` of the block Translation() names; empty when absent.
  std::wstring Text(const std::wstring& name) {
    wchar_t block[9] = {};
    swprintf(block, 9, L"%08lx", Translation());
    const auto* text = static_cast<const wchar_t*>(
        Query(L"\\StringFileInfo\\" + std::wstring(block) + L"\\" + name));
    return text == nullptr ? L"" : text;
  }

 private:
  const void* Query(const std::wstring& what) {
    void* found = nullptr;
    UINT length = 0;
    if (data_.empty() || !VerQueryValueW(data_.data(), what.c_str(), &found, &length) ||
        length == 0) {
      return nullptr;
    }
    return found;
  }

  std::vector<char> data_;
};

// The copyright line of the licence the programs are given under.
std::wstring LicenceCopyright() {
  std::ifstream licence(std::filesystem::path(WindowsPath(JICHUAN_SOURCE_DIR "/LICENSE")));
  for (std::string line; std::getline(licence, line);) {
    if (line.starts_with("Copyright")) return Widened(line);
  }
  return L"";
}

struct ProgramCase {
  std::string name;
  std::string path;
  std::wstring description;
  std::wstring file_name;
};

class VersionResourceTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(VersionResourceTest, NumbersAreTheBuildsVersion) {
  VersionResource resource(WindowsPath(GetParam().path));
  ASSERT_TRUE(resource.Found()) << GetParam().path;
  const VS_FIXEDFILEINFO* fixed = resource.Fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = MAKELONG(JICHUAN_VERSION_MINOR, JICHUAN_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, JICHUAN_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_P(VersionResourceTest, TextsNameTheProgramInChinese) {
  VersionResource resource(WindowsPath(GetParam().path));
  ASSERT_TRUE(resource.Found()) << GetParam().path;
  // Chinese (Simplified) in UTF-16, so the texts need no code page to show.
  EXPECT_EQ(resource.Translation(), MAKELONG(1200, 0x0804));
  EXPECT_EQ(resource.Text(L"ProductName"), L"霁川商业情报搜集系统");
  EXPECT_EQ(resource.Text(L"FileDescription"), GetParam().description);
  EXPECT_EQ(resource.Text(L"OriginalFilename"), GetParam().file_name);
  EXPECT_EQ(resource.Text(L"FileVersion"), Widened(JICHUAN_VERSION));
  EXPECT_EQ(resource.Text(L"ProductVersion"), Widened(JICHUAN_VERSION));
  EXPECT_EQ(resource.Text(L"CompanyName"), Widened(JICHUAN_PUBLISHER));
  const std::wstring copyright = LicenceCopyright();
  ASSERT_FALSE(copyright.empty());
  EXPECT_TRUE(resource.Text(L"LegalCopyright").starts_with(copyright))
      << "the licence says: " << std::string(copyright.begin(), copyright.end());
}

INSTANTIATE_TEST_SUITE_P(Programs, VersionResourceTest,
                         testing::Values(ProgramCase{"Window", JICHUAN_WINDOW_PROGRAM,
                                                     L"霁川商业情报搜集系统", L"jichuan.exe"},
                                         ProgramCase{"CommandLine", JICHUAN_SEARCH_PROGRAM,
                                                     L"霁川商业情报搜集系统 命令行程序",
                                                     L"jichuan-search.exe"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
