// The run's last two steps on any body: the UTF-8 conversion, then the scan.
// Besides the sanitizers' findings, a row count that differs from the number
// of "<h3 " in the converted text, a row longer than that text, or an ASCII
// body that the conversion changes, stops the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "search/byte_text.h"
#include "search/search_run.h"

namespace {

using jichuan::ByteText;

class CountingRows : public jichuan::ResultRows {
 public:
  void AppendRow(const ByteText& title, const ByteText& url) override {
    ++count;
    longest = std::max({longest, title.Length(), url.Length()});
  }
  int32_t count = 0;
  int32_t longest = 0;
};

int32_t CountBlockStarts(std::string_view text) {
  int32_t count = 0;
  for (size_t at = text.find("<h3 "); at != std::string_view::npos;
       at = text.find("<h3 ", at + 1)) {
    ++count;
  }
  return count;
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteText body(std::string_view(reinterpret_cast<const char*>(data), size));
  CountingRows rows;
  jichuan::ConvertAndScanBody(body, rows);

  const ByteText converted = jichuan::ConvertUtf8ToAnsi(body);
  if (rows.count != CountBlockStarts(converted.View())) abort();
  if (rows.longest > converted.Length()) abort();
  if (IsAscii(body.View()) && converted != body) abort();
  return 0;
}
