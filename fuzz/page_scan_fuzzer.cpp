// The fast scan against the scan written out step by step: on any GBK page,
// and on any text taken as one block, both must give the same rows in the
// same order. Any difference stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "search/byte_text.h"
#include "search/page_scan.h"
#include "tests/page_scan_reference.h"

namespace {

using jichuan::ByteText;

struct Row {
  ByteText title;
  ByteText url;
  friend bool operator==(const Row&, const Row&) = default;
};

class RowList : public jichuan::ResultRows {
 public:
  void AppendRow(const ByteText& title, const ByteText& url) override {
    rows.push_back({title, url});
  }
  std::vector<Row> rows;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ByteText page(bytes);

  RowList fast;
  RowList reference;
  jichuan::ScanGbkPage(page, fast);
  jichuan::reference::ScanGbkPage(page, reference);
  if (fast.rows != reference.rows) abort();

  RowList fast_block;
  RowList reference_block;
  jichuan::ParseResultBlock(bytes, fast_block);
  jichuan::reference::ParseResultBlock(page, reference_block);
  if (fast_block.rows != reference_block.rows) abort();
  return 0;
}
